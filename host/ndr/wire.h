// Byte-level reading and writing for the walkers: alignment from the start of the
// message, numbers in the context's byte order, words of 4 (NDR) or 8 (NDR64) bytes,
// referent ids, and text conversion. Every read is bounds-checked before it touches a byte.
#pragma once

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

// ---- packing -------------------------------------------------------------------------------
int push_reserve(ndr_push* ndr, size_t extra);
int push_bytes(ndr_push* ndr, const void* p, size_t n);
int push_zeros(ndr_push* ndr, size_t n);
int push_align(ndr_push* ndr, unsigned n);
// A number of `size` bytes (1, 2, 4 or 8), aligned to its size, in the context's byte order.
int push_uint(ndr_push* ndr, unsigned size, uint64_t v);
// Two 32-bit halves, low half first, aligned to 4 (NTTIME, udlong, dlong).
int push_halves(ndr_push* ndr, uint64_t v);
int push_word(ndr_push* ndr, uint64_t v);
// The next referent id for a non-null pointer: 0x20000, 0x20004, ...
int push_referent(ndr_push* ndr, const void* target);

// ---- unpacking -----------------------------------------------------------------------------
inline uint32_t pull_left(const ndr_pull* ndr) {
    return ndr->data_size - ndr->offset;
}
// Sizes are 64-bit so that a count times an item size cannot wrap, even where size_t is 32 bits.
int pull_need(ndr_pull* ndr, uint64_t n);
int pull_bytes(ndr_pull* ndr, uint64_t n, const uint8_t** at);
int pull_align(ndr_pull* ndr, unsigned n);
int pull_uint(ndr_pull* ndr, unsigned size, uint64_t* v);
int pull_halves(ndr_pull* ndr, uint64_t* v);
int pull_word(ndr_pull* ndr, uint64_t* v);
// A word that holds a count, length or offset: in NDR64 it must fit in 32 bits.
int pull_count(ndr_pull* ndr, uint32_t* v);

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
// UTF-8 (to its first NUL) to UTF-16 units; false where the text is not UTF-8.
bool utf8_to_units(const char* s, std::u16string* out);
// UTF-16 units to UTF-8; the text ends at the first NUL. False on broken UTF-16.
bool units_to_utf8(const char16_t* u, size_t n, std::string* out);
// Writes UTF-16 units in the context's byte order (no alignment).
int push_units(ndr_push* ndr, const std::u16string& units);
// Reads n UTF-16 units in the context's byte order; refuses before reading when too few bytes.
int pull_units(ndr_pull* ndr, uint32_t n, std::u16string* out);
// Copies a text into a new allocation of its own under `holder`, drawn from the budget.
int pull_text(ndr_pull* ndr, void* holder, const std::string& s, const char** out);

} // namespace kelta::ndr
