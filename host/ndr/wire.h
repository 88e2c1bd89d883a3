// Byte-level reading and writing for the walkers: alignment from the start of the
// message, numbers in the context's byte order, words of 4 (NDR) or 8 (NDR64) bytes,
// referent ids, and text conversion. Every read is bounds-checked before it touches a byte.
#pragma once

#include <bit>
#include <cstring>
#include <string>

#include "host/ndr/ndr.h"

#define KELTA_STR2(x) #x
#define KELTA_STR(x) KELTA_STR2(x)
#define KELTA_LOC __FILE__ ":" KELTA_STR(__LINE__)
#define PULL_ERR(ndr, code, ...) _ndr_pull_error((ndr), (code), __func__, KELTA_LOC, __VA_ARGS__)
#define PUSH_ERR(ndr, code, ...) _ndr_push_error((ndr), (code), __func__, KELTA_LOC, __VA_ARGS__)
#define NDR_CHECK(expr)                                                                                      \
    do {                                                                                                     \
        int ndr_check_err_ = (expr);                                                                         \
        if (ndr_check_err_ != NDR_ERR_SUCCESS)                                                               \
            return ndr_check_err_;                                                                           \
    } while (0)

namespace kelta::ndr {

inline bool is64(uint32_t flags) {
    return (flags & LIBNDR_FLAG_NDR64) != 0;
}
inline unsigned word_size(uint32_t flags) {
    return is64(flags) ? 8 : 4;
}

// Every number is 1, 2, 4 or 8 bytes and every alignment a power of two. Each primitive is an
// inline fast path for what nearly every call is (little-endian, room enough, no error): one
// bounds check, then one load or store through memcpy, which compiles to a single instruction
// where the target allows it and never makes an unaligned access where it does not. The rest
// (big-endian, growing the message, refusals and their texts) takes the out-of-line path.

// Little-endian numbers in place; only used where the host is little-endian too.
inline uint64_t load_le(const uint8_t* p, unsigned size) {
    uint16_t v2;
    uint32_t v4;
    uint64_t v8;
    switch (size) {
    case 1:
        return p[0];
    case 2:
        std::memcpy(&v2, p, 2);
        return v2;
    case 4:
        std::memcpy(&v4, p, 4);
        return v4;
    default:
        std::memcpy(&v8, p, 8);
        return v8;
    }
}
inline void store_le(uint8_t* p, unsigned size, uint64_t v) {
    auto v2 = uint16_t(v);
    auto v4 = uint32_t(v);
    switch (size) {
    case 1:
        p[0] = uint8_t(v);
        return;
    case 2:
        std::memcpy(p, &v2, 2);
        return;
    case 4:
        std::memcpy(p, &v4, 4);
        return;
    default:
        std::memcpy(p, &v, 8);
        return;
    }
}
inline bool fast_order(uint32_t flags) {
    return std::endian::native == std::endian::little && !(flags & LIBNDR_FLAG_BIGENDIAN);
}
// Padding from `offset` to the next multiple of n, a power of two.
inline uint32_t padding(uint32_t offset, unsigned n) {
    return (0u - offset) & (n - 1);
}

// ---- packing -------------------------------------------------------------------------------
// An array of the context's that starts in its inline room, grown under `owner` to hold `need`
// bytes (at most 4 GiB less one): *size, its room, doubles until it does. The first growth
// copies the `used` bytes out of the inline room. Null where the allocator has no room, with
// *size what was asked for.
uint8_t* grow_from_inline(void* owner, uint8_t* data, const uint8_t* inline_room, uint32_t used,
                          uint64_t need, uint64_t* size, const char* name);
// Grows the message to hold `extra` more bytes; refuses a message above 4 GiB.
int push_grow(ndr_push* ndr, size_t extra);
inline int push_reserve(ndr_push* ndr, size_t extra) {
    return extra <= ndr->alloc_size - ndr->offset ? int(NDR_ERR_SUCCESS) : push_grow(ndr, extra);
}
inline int push_bytes(ndr_push* ndr, const void* p, size_t n) {
    if (n == 0)
        return NDR_ERR_SUCCESS;
    NDR_CHECK(push_reserve(ndr, n));
    std::memcpy(ndr->data + ndr->offset, p, n);
    ndr->offset += uint32_t(n);
    return NDR_ERR_SUCCESS;
}
inline int push_zeros(ndr_push* ndr, size_t n) {
    if (n == 0)
        return NDR_ERR_SUCCESS;
    NDR_CHECK(push_reserve(ndr, n));
    std::memset(ndr->data + ndr->offset, 0, n);
    ndr->offset += uint32_t(n);
    return NDR_ERR_SUCCESS;
}
inline int push_align(ndr_push* ndr, unsigned n) {
    return n <= 1 ? int(NDR_ERR_SUCCESS) : push_zeros(ndr, padding(ndr->offset, n));
}
// A number of `size` bytes, aligned to its size, in the context's byte order.
int push_uint_slow(ndr_push* ndr, unsigned size, uint64_t v);
inline int push_uint(ndr_push* ndr, unsigned size, uint64_t v) {
    uint32_t at = ndr->offset, pad = padding(at, size);
    if (!fast_order(ndr->flags) || pad + size > ndr->alloc_size - at)
        return push_uint_slow(ndr, size, v);
    uint8_t* p = ndr->data + at;
    for (uint32_t i = 0; i < pad; i++)
        p[i] = 0;
    store_le(p + pad, size, v);
    ndr->offset = at + pad + size;
    return NDR_ERR_SUCCESS;
}
// Two 32-bit halves, low half first, aligned to 4 (NTTIME, udlong, dlong).
inline int push_halves(ndr_push* ndr, uint64_t v) {
    NDR_CHECK(push_uint(ndr, 4, v & 0xffffffffu));
    return push_uint(ndr, 4, v >> 32);
}
int push_word_too_wide(ndr_push* ndr, uint64_t v);
inline int push_word(ndr_push* ndr, uint64_t v) {
    if (!is64(ndr->flags) && v > UINT32_MAX)
        return push_word_too_wide(ndr, v);
    return push_uint(ndr, word_size(ndr->flags), v);
}
// The referent id of the next pointer: 0 for a null one, else 0x20000, 0x20004, ...
inline uint32_t next_referent(ndr_push* ndr, const void* target) {
    return target ? 0x20000 + 4 * ndr->ptr_count++ : 0;
}
inline int push_referent(ndr_push* ndr, const void* target) {
    return push_word(ndr, next_referent(ndr, target));
}
// A varying array's three words: its maximum, offset 0 and count. In NDR on a little-endian
// host, with room and both in 32 bits, written at once; else word by word, refusing as
// push_word does.
inline int push_varying_words(ndr_push* ndr, uint64_t max, uint64_t n) {
    uint32_t at = ndr->offset, pad = padding(at, 4);
    if (fast_order(ndr->flags) && !is64(ndr->flags) && (max | n) <= UINT32_MAX &&
        pad + 12 <= ndr->alloc_size - at) {
        uint8_t* p = ndr->data + at;
        for (uint32_t i = 0; i < pad; i++)
            p[i] = 0;
        store_le(p + pad, 4, max);
        store_le(p + pad + 4, 4, 0);
        store_le(p + pad + 8, 4, n);
        ndr->offset = at + pad + 12;
        return NDR_ERR_SUCCESS;
    }
    NDR_CHECK(push_word(ndr, max));
    NDR_CHECK(push_word(ndr, 0));
    return push_word(ndr, n);
}

// ---- unpacking -----------------------------------------------------------------------------
inline uint32_t pull_left(const ndr_pull* ndr) {
    return ndr->data_size - ndr->offset;
}
// Sizes are 64-bit so that a count times an item size cannot wrap, even where size_t is 32 bits.
// The refusal of a read of n bytes where fewer are left.
int pull_short(ndr_pull* ndr, uint64_t n);
inline int pull_need(ndr_pull* ndr, uint64_t n) {
    return n <= pull_left(ndr) ? int(NDR_ERR_SUCCESS) : pull_short(ndr, n);
}
inline void pull_advance(ndr_pull* ndr, uint32_t n) {
    ndr->offset += n;
    if (ndr->offset > ndr->relative_highest_offset)
        ndr->relative_highest_offset = ndr->offset;
}
inline int pull_bytes(ndr_pull* ndr, uint64_t n, const uint8_t** at) {
    NDR_CHECK(pull_need(ndr, n));
    *at = ndr->data + ndr->offset;
    pull_advance(ndr, uint32_t(n));
    return NDR_ERR_SUCCESS;
}
inline int pull_align(ndr_pull* ndr, unsigned n) {
    if (n <= 1)
        return NDR_ERR_SUCCESS;
    uint32_t pad = padding(ndr->offset, n);
    NDR_CHECK(pull_need(ndr, pad));
    pull_advance(ndr, pad);
    return NDR_ERR_SUCCESS;
}
int pull_uint_slow(ndr_pull* ndr, unsigned size, uint64_t* v);
inline int pull_uint(ndr_pull* ndr, unsigned size, uint64_t* v) {
    uint32_t at = ndr->offset, pad = padding(at, size);
    if (!fast_order(ndr->flags) || pad + size > pull_left(ndr)) {
        *v = 0; // set on every path, so that no caller reads it unset after a refusal
        return pull_uint_slow(ndr, size, v);
    }
    *v = load_le(ndr->data + at + pad, size);
    pull_advance(ndr, pad + size);
    return NDR_ERR_SUCCESS;
}
inline int pull_halves(ndr_pull* ndr, uint64_t* v) {
    uint64_t lo, hi;
    NDR_CHECK(pull_uint(ndr, 4, &lo));
    NDR_CHECK(pull_uint(ndr, 4, &hi));
    *v = lo | (hi << 32);
    return NDR_ERR_SUCCESS;
}
inline int pull_word(ndr_pull* ndr, uint64_t* v) {
    return pull_uint(ndr, word_size(ndr->flags), v);
}
// A word that holds a count, length or offset: in NDR64 it must fit in 32 bits.
int pull_count_too_wide(ndr_pull* ndr, uint64_t w);
inline int pull_count(ndr_pull* ndr, uint32_t* v) {
    uint64_t w;
    NDR_CHECK(pull_word(ndr, &w));
    *v = uint32_t(w);
    return w > UINT32_MAX ? pull_count_too_wide(ndr, w) : int(NDR_ERR_SUCCESS);
}

// ---- what an unpack allocates --------------------------------------------------------------
// The records that one message makes may take at most kPullBytesPerByte bytes for each of its
// bytes, plus kPullSlack, however its counts and pointers are set. Each allocation is charged
// its size plus kChunkCost, what the allocators' headers take beside it, so that the bound
// holds for memory really taken by many small allocations too. The factor covers the worst
// real messages: a list of deletion deltas that carry no record takes about 21 bytes a byte,
// and the slack lets about 75,000 of them through in one answer.
inline constexpr uint64_t kPullBytesPerByte = 16, kPullSlack = uint64_t(4) << 20, kChunkCost = 112;
// Takes the cost of an allocation of `size` bytes from the message's budget; beyond it the
// message is refused with NDR_ERR_LENGTH.
int pull_over_budget(ndr_pull* ndr, uint64_t size, const char* name);
inline int pull_charge(ndr_pull* ndr, uint64_t size, const char* name) {
    // 64-bit sums: a size near SIZE_MAX cannot wrap past the budget where size_t is 32 bits.
    if (size > SIZE_MAX - kChunkCost || size + kChunkCost > ndr->budget)
        return pull_over_budget(ndr, size, name);
    ndr->budget -= size + kChunkCost;
    return NDR_ERR_SUCCESS;
}
// A zero-filled allocation of `size` bytes under holder, drawn from the message's budget.
int pull_alloc(ndr_pull* ndr, void* holder, uint64_t size, const char* name, void** out);
template <class T> int pull_alloc(ndr_pull* ndr, void* holder, uint64_t size, const char* name, T** out) {
    void* p;
    NDR_CHECK(pull_alloc(ndr, holder, size, name, &p));
    *out = static_cast<T*>(p);
    return NDR_ERR_SUCCESS;
}
// Frees an allocation that pull_alloc made and returns its cost to the budget.
void pull_release(ndr_pull* ndr, const void* p);

// ---- text ----------------------------------------------------------------------------------
// Texts go between UTF-8 in the record and UTF-16 on the wire directly, with no copy between,
// each character checked as it is converted.
// Writes the UTF-16 units of a UTF-8 text in the context's byte order and gives their number;
// text that is not UTF-8 is refused as "<what>: text is not UTF-8".
int push_text_units(ndr_push* ndr, const char* s, const char* what, size_t* units);
// Three words (units + size_extra, 0, units, plus one for the NUL when `nul`), then the units
// as push_text_units writes them and a NUL unit when `nul`.
int push_varying_text(ndr_push* ndr, const char* s, unsigned size_extra, bool nul, const char* what,
                      size_t* units);
// A counted string's lengths go a phase before its units: the first phase converts the units
// (refusing text that is not UTF-8 as push_text_units does) and keeps them under `key` for
// the second, which copies them after the three words (units + size_extra, 0, units).
int keep_text_units(ndr_push* ndr, const void* key, const char* s, const char* what, size_t* units);
int push_kept_text(ndr_push* ndr, const void* key, const char* s, unsigned size_extra, const char* what,
                   size_t* units);
// Drops what an earlier message on the same context left kept: its records may have changed.
void forget_kept_texts(ndr_push* ndr);
// Units before the first NUL unit of the n units at b (n when there is none).
uint32_t units_to_nul(const uint8_t* b, uint32_t n);
// The n units at b up to their first NUL, in the context's byte order, as a new text under
// `holder` drawn from the budget. Refused: as "<what>: text without its NUL" when
// `nul_required` and none of the n units is NUL, else as "<what>: broken UTF-16".
int pull_units_text(ndr_pull* ndr, void* holder, const uint8_t* b, uint32_t n, bool nul_required,
                    const char* what, const char** out);
// Copies n bytes as a text, with its NUL, into a new allocation under `holder`, drawn from the
// budget.
int pull_text(ndr_pull* ndr, void* holder, const char* s, size_t n, const char** out);

} // namespace kelta::ndr
