// Encoding the answer: scalars then targets in wire order into one growing talloc buffer,
// referent ids 0x20000, 0x20004, ... in the order the pointers are written.
#include <talloc.h>

#include <bit>
#include <cstring>

#include "answer.h"

namespace handcoded {
namespace {

// The growing message and the place of the next byte. `data` may move whenever room() grows it, so
// an address inside it holds only until the next write. `next_id` counts the non-null pointers
// written so far.
struct Writer {
    void* ctx;
    uint8_t* data;
    uint32_t cap;
    uint32_t off;
    uint32_t next_id;
    Error* err;

    template <class... A> bool fail(int code, const char* format, A... args) {
        return err->fail(code, format, args...);
    }
    // Room for n more bytes.
    bool room(uint64_t n) { return off + n <= cap || grow(n); }
    [[gnu::cold, gnu::noinline]] bool grow(uint64_t n) {
        // Doubles until the bytes fit: at offset 1000 with 100 more to write, 1024 becomes 2048.
        // The capacity must start above zero or the loop would not end. Working in 64 bits lets
        // the 4 GiB limit be tested after the loop.
        uint64_t want = cap;
        while (want < off + n)
            want *= 2;
        if (want > UINT32_MAX)
            return fail(BUFSIZE, "message above 4 GiB");
        auto* grown = static_cast<uint8_t*>(talloc_realloc_size(ctx, data, want));
        // A failed reallocation leaves the old buffer in `data`, where encode() still finds it to
        // free.
        if (!grown)
            return fail(ALLOC, "message of %llu bytes", (unsigned long long)want);
        data = grown;
        cap = uint32_t(want);
        return true;
    }
    // Zero padding to a multiple of a, then room for n bytes.
    bool at(uint32_t a, uint32_t n) { // a is a power of two
        uint32_t pad = (0 - off) & (a - 1);
        // Padding and value are reserved together, so num() can store its bytes without asking for
        // room again.
        if (!room(pad + uint64_t(n)))
            return false;
        std::memset(data + off, 0, pad);
        off += pad;
        return true;
    }
    // T comes from the argument, and it fixes both the width on the wire and the alignment. That
    // is why constants and sums are cast where they are passed: a plain 0 would go out as an int,
    // and a wrong width would shift all that follows.
    template <class T> [[gnu::always_inline]] bool num(T v) {
        if (!at(sizeof(T), sizeof(T)))
            return false;
        if constexpr (std::endian::native == std::endian::big && sizeof(T) == 2)
            v = __builtin_bswap16(v);
        if constexpr (std::endian::native == std::endian::big && sizeof(T) == 4)
            v = __builtin_bswap32(v);
        std::memcpy(data + off, &v, sizeof v);
        off += sizeof(T);
        return true;
    }
    // As two 32-bit numbers the value is aligned to 4, as the decoder expects, and not to 8.
    bool halves(uint64_t v) { return num(uint32_t(v)) && num(uint32_t(v >> 32)); }
    bool bytes(const uint8_t* p, uint32_t n) {
        if (!room(n))
            return false;
        std::memcpy(data + off, p, n);
        off += n;
        return true;
    }
    // A null pointer is written as 0 and uses up no id, so the third non-null pointer gets 0x20008
    // however many nulls came before it.
    bool pointer(const void* p) {
        if (!p)
            return num(uint32_t(0));
        uint32_t id = 0x20000 + 4 * next_id++;
        return num(id);
    }
};

// The UTF-16 units of NUL-ended UTF-8 text, or -1 where it is not UTF-8 (overlong forms,
// surrogates and values above U+10FFFF included).
long utf16_units(const char* text) {
    auto* s = reinterpret_cast<const uint8_t*>(text);
    long units = 0;
    while (*s) {
        uint8_t c = *s;
        // The lead byte tells how many continuation bytes follow; a stray continuation byte or a
        // lead of F8 and above gives -1.
        int more = c < 0x80             ? 0
                   : (c & 0xE0) == 0xC0 ? 1
                   : (c & 0xF0) == 0xE0 ? 2
                   : (c & 0xF8) == 0xF0 ? 3
                                        : -1;
        if (more < 0)
            return -1;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three more bytes. E2 82 AC starts with 2 and grows to 0x82 and then 0x20AC, a single
        // unit.
        uint32_t cp = more ? c & (0x3F >> more) : c;
        for (int i = 1; i <= more; i++) {
            // The closing NUL is no continuation byte, so text cut off inside a character stops
            // here and is not read past its end.
            if ((s[i] & 0xC0) != 0x80)
                return -1;
            cp = cp << 6 | (s[i] & 0x3F);
        }
        // The smallest value that needs each length. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        static constexpr uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            return -1;
        units += cp >= 0x10000 ? 2 : 1;
        s += more + 1;
    }
    return units;
}

// Writes the units of text that utf16_units() accepted.
bool put_units(Writer& w, const char* text, long units) {
    // Reserves everything first and only then takes the address, since growing may move the
    // buffer. `units` must be the count for this same text: the loop writes without further
    // checks, and `off` moves by that count.
    if (!w.room(2 * uint64_t(units)))
        return false;
    uint8_t* out = w.data + w.off;
    for (auto* s = reinterpret_cast<const uint8_t*>(text); *s;) {
        uint32_t c = *s;
        int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (more)
            c &= 0x3F >> more;
        for (int i = 1; i <= more; i++)
            c = c << 6 | (s[i] & 0x3F);
        s += more + 1;
        if (c >= 0x10000) {
            // Splits the value into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
            // bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
            c -= 0x10000;
            uint32_t high = 0xD800 + (c >> 10);
            *out++ = uint8_t(high);
            *out++ = uint8_t(high >> 8);
            c = 0xDC00 + (c & 0x3FF);
        }
        *out++ = uint8_t(c);
        *out++ = uint8_t(c >> 8);
    }
    w.off += uint32_t(2 * units);
    return true;
}

// The first half of a counted string, which also settles its unit count for the second.
bool counted_head(Writer& w, const char* text, bool large, long* units) {
    *units = text ? utf16_units(text) : 0;
    if (*units < 0)
        return w.fail(CHARCNV, "counted string: text is not UTF-8");
    // Both byte counts must fit in 16 bits. 32767 units make 65534 bytes; a large string counts
    // one more unit in its size, so it may hold only 32766.
    if (*units > (large ? 32766 : 32767))
        return w.fail(STRING, "counted string: %ld units too long for 16-bit lengths", *units);
    // A large string states room for a NUL that is not sent: four units give length 8 and size 10,
    // then a maximum of 5 and a count of 4. A null pointer gets zero for both.
    uint16_t extra = text && large ? 1 : 0;
    return w.num(uint16_t(2 * *units)) && w.num(uint16_t(2 * (*units + extra))) && w.pointer(text);
}

// `large` and `units` must be those of the matching counted_head() call, or the second half
// contradicts the first. A null text has no second half.
bool counted_text(Writer& w, const char* text, bool large, long units) {
    if (!text)
        return true;
    uint32_t n = uint32_t(units);
    return w.num(n + (large ? 1 : 0)) && w.num(uint32_t(0)) && w.num(n) && put_units(w, text, units);
}

// An array's count word; the chunk must hold that many items.
bool array_count(Writer& w, const void* items, uint32_t n, size_t item_size, const char* name) {
    // `items` must be the start of a talloc chunk, whose size shows how many items it holds: 24
    // bytes of RidAttr allow a count of 3, and 4 is refused before the loop could read beyond the
    // chunk.
    if (talloc_get_size(items) / item_size < n)
        return w.fail(LENGTH, "%s: count %u above the %zu items held", name, n,
                      talloc_get_size(items) / item_size);
    return w.num(n);
}

// The count goes out twice, as a word ahead of the SID and as a byte inside it. The limit keeps
// the loop within the 15 entries of `sub`. Five sub-authorities take 4 + 8 + 20 = 32 bytes.
bool sid2(Writer& w, const Sid* sid) {
    if (sid->count > 15)
        return w.fail(RANGE, "dom_sid: %u sub-authorities", sid->count);
    if (!w.num(uint32_t(sid->count)) || !w.num(sid->revision) || !w.num(sid->count) ||
        !w.bytes(sid->authority, 6))
        return false;
    for (unsigned i = 0; i < sid->count; i++)
        if (!w.num(sid->sub[i]))
            return false;
    return true;
}

// Mirrors the decoder: scalars first, then the targets in the order of their pointers. The heads
// fill `units`, which the texts use later, so all eight heads must come before the first text.
bool sam_info3(Writer& w, const SamInfo3* s) {
    const BaseInfo& b = s->base;
    const char* texts[TEXTS + 2];
    std::memcpy(texts, b.texts, sizeof b.texts);
    texts[TEXTS] = b.logon_server;
    texts[TEXTS + 1] = b.logon_domain;
    long units[TEXTS + 2];
    for (uint64_t t : b.times)
        if (!w.halves(t))
            return false;
    for (int i = 0; i < TEXTS; i++)
        if (!counted_head(w, texts[i], false, &units[i]))
            return false;
    // || evaluates from left to right, so this chain is the wire order itself; moving a term
    // changes the format and the referent ids.
    if (!w.num(b.logon_count) || !w.num(b.bad_password_count) || !w.num(b.rid) || !w.num(b.primary_gid) ||
        !w.num(b.group_count) || !w.pointer(b.rids) || !w.num(b.user_flags) || !w.bytes(b.key, 16) ||
        !counted_head(w, texts[TEXTS], true, &units[TEXTS]) ||
        !counted_head(w, texts[TEXTS + 1], true, &units[TEXTS + 1]) || !w.pointer(b.domain_sid) ||
        !w.bytes(b.lm_key, 8) || !w.num(b.acct_flags) || !w.num(b.sub_auth_status) ||
        !w.halves(b.last_successful_logon) || !w.halves(b.last_failed_logon) ||
        !w.num(b.failed_logon_count) || !w.num(b.reserved) || !w.num(s->sidcount) || !w.pointer(s->sids))
        return false;
    for (int i = 0; i < TEXTS + 2; i++) {
        if (i == TEXTS && b.rids) {
            if (!array_count(w, b.rids, b.group_count, sizeof(RidAttr), "rids"))
                return false;
            for (uint32_t k = 0; k < b.group_count; k++)
                if (!w.num(b.rids[k].rid) || !w.num(b.rids[k].attributes))
                    return false;
        }
        if (!counted_text(w, texts[i], i >= TEXTS, units[i]))
            return false;
    }
    if (b.domain_sid && !sid2(w, b.domain_sid))
        return false;
    if (!s->sids)
        return true;
    if (!array_count(w, s->sids, s->sidcount, sizeof(SidAttr), "sids"))
        return false;
    // All items go out before the first SID, because the pointer words sit together in the array
    // and their targets follow it.
    for (uint32_t k = 0; k < s->sidcount; k++)
        if (!w.pointer(s->sids[k].sid) || !w.num(s->sids[k].attributes))
            return false;
    for (uint32_t k = 0; k < s->sidcount; k++)
        if (s->sids[k].sid && !sid2(w, s->sids[k].sid))
            return false;
    return true;
}

} // namespace

uint8_t* encode(void* ctx, const Answer* a, uint32_t* size, Error* err) {
    // Room for the answer of the benchmark at once; larger ones grow it by doubling.
    constexpr uint32_t first = 1024;
    Writer w{ctx, static_cast<uint8_t*>(talloc_named_const(ctx, first, "message")), first, 0, 0, err};
    if (!w.data) {
        w.fail(ALLOC, "message");
        return nullptr;
    }
    // These three are dereferenced below and have no null form on the wire, unlike `sam3`, for
    // which a 0 may be written.
    if (!a->validation || !a->authoritative || !a->flags) {
        w.fail(NULL_POINTER, "a reference pointer of the answer is null");
        talloc_free(w.data);
        return nullptr;
    }
    const Validation* v = a->validation;
    // Success hands the buffer to the caller, who frees it; its chunk is usually larger than
    // `*size`. On failure `*size` is left alone and the buffer is freed here.
    if (w.num(v->level) && w.pointer(v->sam3) && (!v->sam3 || sam_info3(w, v->sam3)) &&
        w.num(*a->authoritative) && w.num(*a->flags) && w.num(a->result)) {
        *size = w.off;
        return w.data;
    }
    talloc_free(w.data);
    return nullptr;
}

} // namespace handcoded
