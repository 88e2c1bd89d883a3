// Decoding the answer: one pass in wire order, each number read under one bounds check.
#include <talloc.h>

#include <bit>
#include <cstring>

#include "answer.h"

namespace handcoded {
namespace {

// Little-endian numbers through memcpy: one load, and never an unaligned access on a target
// that forbids them.
template <class T> T load_le(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    // A single byte has no order and the 64-bit times are read as two 32-bit halves, so only 2-
    // and 4-byte values need a swap.
    if constexpr (std::endian::native == std::endian::big && sizeof(T) == 2)
        v = __builtin_bswap16(v);
    if constexpr (std::endian::native == std::endian::big && sizeof(T) == 4)
        v = __builtin_bswap32(v);
    return v;
}

// A cursor over the message. `off` moves only after need() has accepted the step, so it never
// passes `size` and left() cannot wrap. A failed num() may already have skipped its padding, so a
// failure has to end the decoding; there is no going back to try another reading.
struct Reader {
    const uint8_t* data;
    uint32_t size;
    uint32_t off;
    Error* err;

    template <class... A> bool fail(int code, const char* format, A... args) {
        return err->fail(code, format, args...);
    }
    uint32_t left() const { return size - off; }
    bool need(uint64_t n) {
        // `n` is compared with the bytes left instead of being added to `off`, a sum that could
        // wrap in 32 bits.
        return n <= left() || fail(BUFSIZE, "%llu bytes needed at offset %u", (unsigned long long)n, off);
    }
    bool align(uint32_t a) { // a is a power of two
        // The distance to the next multiple of `a`, counted from the start of the message: at
        // offset 6 with a = 4, (0 - 6) & 3 = 2; at offset 8 it is 0. The bytes skipped are not
        // looked at.
        uint32_t pad = (0 - off) & (a - 1);
        if (!need(pad))
            return false;
        off += pad;
        return true;
    }
    template <class T> [[gnu::always_inline]] bool num(T* v) {
        // The width of T is also its alignment, so the type of the variable passed in decides
        // where the number is read: a uint32_t after a lone uint16_t at offset 0 comes from offset
        // 4.
        if (!align(sizeof(T)) || !need(sizeof(T)))
            return false;
        *v = load_le<T>(data + off);
        off += sizeof(T);
        return true;
    }
    // NTTIME: two 32-bit halves, low first, aligned to 4.
    bool halves(uint64_t* v) {
        // Reading the value as one uint64_t through num() would align it to 8 and could skip four
        // bytes that belong to it.
        if (!align(4) || !need(8))
            return false;
        *v = uint64_t(load_le<uint32_t>(data + off)) | uint64_t(load_le<uint32_t>(data + off + 4)) << 32;
        off += 8;
        return true;
    }
    bool bytes(uint8_t* out, uint32_t n) {
        if (!need(n))
            return false;
        std::memcpy(out, data + off, n);
        off += n;
        return true;
    }
};

// The memory is not cleared, so callers set each pointer before it can be followed. talloc keeps
// `name` by address, which is why it has to be a string literal. The product is not checked here:
// array callers pass counts that array_count() has bounded.
template <class T> T* chunk(void* parent, const char* name, size_t n = 1) {
    return static_cast<T*>(talloc_named_const(parent, sizeof(T) * n, name));
}

// The UTF-8 length of n UTF-16 units up to the first NUL, or -1 when they are not UTF-16.
long utf8_size(const uint8_t* p, uint32_t n) {
    long size = 0;
    for (uint32_t i = 0; i < n; i++) {
        uint16_t u = load_le<uint16_t>(p + 2 * i);
        if (u == 0)
            break;
        if (u < 0x80) {
            size += 1;
        } else if (u < 0x800) {
            size += 2;
        } else if (u >= 0xD800 && u < 0xDC00) {
            // A high surrogate needs a partner within the n units; without this test the next load
            // would read past the text.
            if (i + 1 == n)
                return -1;
            // Takes the partner and steps over it, so that the pair D83D DE00 counts once, as four
            // bytes.
            uint16_t low = load_le<uint16_t>(p + 2 * ++i);
            if (low < 0xDC00 || low >= 0xE000)
                return -1;
            size += 4;
        } else if (u >= 0xDC00 && u < 0xE000) {
            // A low surrogate met here had no high one before it.
            return -1;
        } else {
            size += 3;
        }
    }
    return size;
}

// Converts the units that utf8_size() accepted.
void to_utf8(const uint8_t* p, uint32_t n, char* out) {
    // Runs without checks of its own, so it must get the same p and n as utf8_size(), and `out`
    // needs room for the size returned there plus the closing NUL.
    for (const uint8_t* end = p + 2 * size_t(n); p < end; p += 2) {
        uint32_t c = load_le<uint16_t>(p);
        if (c == 0)
            break;
        if (c >= 0xD800 && c < 0xDC00) {
            p += 2;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (load_le<uint16_t>(p) - 0xDC00);
        }
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | c >> 6);
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | c >> 12);
            *out++ = char(0x80 | (c >> 6 & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xF0 | c >> 18);
            *out++ = char(0x80 | (c >> 12 & 0x3F));
            *out++ = char(0x80 | (c >> 6 & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    *out = 0;
}

// The first half of a counted string: byte length, size (not needed: a peer may state more)
// and pointer. The length waits in `*len` for the text.
bool counted_head(Reader& r, uint16_t* len, bool* present) {
    uint16_t size;
    uint32_t id;
    if (!r.num(len) || !r.num(&size) || !r.num(&id))
        return false;
    *present = id != 0;
    return true;
}

// Reads the three words ahead of a string's units. A maximum of 5, offset 0 and count 4 pass,
// since the maximum may exceed the count; only the count says how many units follow.
bool varying(Reader& r, uint32_t* n) {
    uint32_t max, off;
    if (!r.num(&max) || !r.num(&off) || !r.num(n))
        return false;
    if (off != 0)
        return r.fail(OFFSET, "counted string: offset %u", off);
    if (*n > max)
        return r.fail(LENGTH, "counted string: count %u above its maximum %u", *n, max);
    return true;
}

// The text of a counted string, as UTF-8 in a chunk of its own under `parent`.
bool counted_text(Reader& r, uint16_t len, void* parent, char** out) {
    uint32_t n;
    if (!varying(r, &n))
        return false;
    // `len` came with the scalars, long before this count. An odd length can never match, and a
    // match holds n to 32767, so the 32-bit sum that moves `off` below cannot overflow.
    if (len != 2 * uint64_t(n))
        return r.fail(ARRAY_SIZE, "counted string: %u units where the length says %u bytes", n, len);
    if (!r.need(2 * uint64_t(n)))
        return false;
    const uint8_t* p = r.data + r.off;
    long size = utf8_size(p, n);
    if (size < 0)
        return r.fail(CHARCNV, "counted string: broken UTF-16");
    // One byte more for the NUL. An empty string therefore still gets a chunk and stays distinct
    // from a null pointer.
    char* text = chunk<char>(parent, "text", size_t(size) + 1);
    if (!text)
        return r.fail(ALLOC, "counted string");
    to_utf8(p, n, text);
    // Steps over all n units, even when the conversion stopped at an earlier NUL.
    r.off += 2 * n;
    *out = text;
    return true;
}

// An array's count word, held to its count member and to the bytes left before allocating.
bool array_count(Reader& r, uint32_t want, uint32_t item_wire, const char* name) {
    uint32_t n;
    if (!r.num(&n))
        return false;
    if (n != want)
        return r.fail(ARRAY_SIZE, "%s: %u items where the count member says %u", name, n, want);
    // The product is taken in 64 bits so that a huge count cannot wrap to a small one. This keeps
    // a short message from asking for a large allocation: with 80 bytes left, at most 10 items of
    // 8 bytes pass.
    if (uint64_t(n) * item_wire > r.left())
        return r.fail(LENGTH, "%s: %u items cannot fit in the %u bytes left", name, n, r.left());
    return true;
}

// A SID behind a pointer: its count word, then revision, count, authority, sub-authorities.
bool sid2(Reader& r, void* parent, Sid** out) {
    uint32_t words;
    if (!r.num(&words))
        return false;
    if (words > 15)
        return r.fail(RANGE, "sid: %u sub-authorities", words);
    uint8_t head[8];
    if (!r.bytes(head, 8)) // aligned to 4 already, after the count word
        return false;
    if (head[1] > 15)
        return r.fail(RANGE, "dom_sid: %u sub-authorities", head[1]);
    // The whole tail is checked once, which lets the loop below load the sub-authorities without a
    // test for each.
    if (!r.need(4 * head[1]))
        return false;
    Sid* sid = chunk<Sid>(parent, "dom_sid");
    if (!sid)
        return r.fail(ALLOC, "sid");
    sid->revision = head[0];
    sid->count = head[1];
    std::memcpy(sid->authority, head + 2, 6);
    // Only the first `count` entries of `sub` are set; the rest hold whatever the chunk held.
    for (unsigned i = 0; i < sid->count; i++)
        sid->sub[i] = load_le<uint32_t>(r.data + r.off + 4 * i);
    r.off += 4 * sid->count;
    *out = sid;
    // The count word and the SID's own count byte are separate on the wire and both are checked
    // against 15 before they are compared.
    if (sid->count != words)
        return r.fail(ARRAY_SIZE, "sid: %u sub-authorities where the count says %u", sid->count, words);
    return true;
}

// What the scalars say about targets that come later: the length of each text and which pointers
// were not null. Indexes TEXTS and TEXTS + 1 stand for logon_server and logon_domain.
struct Pending {
    uint16_t lengths[TEXTS + 2];
    bool present[TEXTS + 2];
    bool rids, domain_sid;
};

// Reads the fixed part of the base in wire order and leaves its pointers unset; base_buffers()
// must run next to fill them. The order of the calls is the format, and || stops at the first
// failure.
bool base_scalars(Reader& r, BaseInfo* b, Pending* p) {
    for (auto& t : b->times)
        if (!r.halves(&t))
            return false;
    for (int i = 0; i < TEXTS; i++)
        if (!counted_head(r, &p->lengths[i], &p->present[i]))
            return false;
    uint32_t id;
    if (!r.num(&b->logon_count) || !r.num(&b->bad_password_count) || !r.num(&b->rid) ||
        !r.num(&b->primary_gid) || !r.num(&b->group_count) || !r.num(&id))
        return false;
    p->rids = id != 0;
    if (!r.num(&b->user_flags) || !r.bytes(b->key, 16) ||
        !counted_head(r, &p->lengths[TEXTS], &p->present[TEXTS]) ||
        !counted_head(r, &p->lengths[TEXTS + 1], &p->present[TEXTS + 1]) || !r.num(&id))
        return false;
    p->domain_sid = id != 0;
    return r.bytes(b->lm_key, 8) && r.num(&b->acct_flags) && r.num(&b->sub_auth_status) &&
           r.halves(&b->last_successful_logon) && r.halves(&b->last_failed_logon) &&
           r.num(&b->failed_logon_count) && r.num(&b->reserved);
}

// Reads the targets that `p` announces, each allocated under `parent`. When it returns false, the
// pointers not reached yet are still unset, so the structure may then only be freed, not read.
bool base_buffers(Reader& r, BaseInfo* b, const Pending& p, void* parent) {
    char** texts[TEXTS + 2];
    for (int i = 0; i < TEXTS; i++)
        texts[i] = &b->texts[i];
    texts[TEXTS] = &b->logon_server;
    texts[TEXTS + 1] = &b->logon_domain;
    // The targets in the order of their pointers: the groups' array lies between the six texts
    // and the two large ones.
    for (int i = 0; i < TEXTS + 2; i++) {
        *texts[i] = nullptr;
        // Runs once, after the sixth text and before logon_server. A null array is accepted
        // whatever group_count says, and group_count is kept as read.
        if (i == TEXTS) {
            b->rids = nullptr;
            if (p.rids) {
                if (!array_count(r, b->group_count, 8, "rids"))
                    return false;
                b->rids = chunk<RidAttr>(parent, "samr_RidWithAttribute", b->group_count);
                if (!b->rids && b->group_count)
                    return r.fail(ALLOC, "rids");
                for (uint32_t k = 0; k < b->group_count; k++)
                    if (!r.num(&b->rids[k].rid) || !r.num(&b->rids[k].attributes))
                        return false;
            }
        }
        if (p.present[i] && !counted_text(r, p.lengths[i], parent, texts[i]))
            return false;
    }
    b->domain_sid = nullptr;
    return !p.domain_sid || sid2(r, parent, &b->domain_sid);
}

// Two stages: the scalars of the base together with sidcount and the pointer to the SIDs, then the
// targets. The base lies inside the chunk of `s`, so its targets hang under `s`.
bool sam_info3(Reader& r, SamInfo3* s) {
    Pending p;
    uint32_t id;
    if (!r.align(4) || !base_scalars(r, &s->base, &p) || !r.num(&s->sidcount) || !r.num(&id))
        return false;
    if (!base_buffers(r, &s->base, p, s))
        return false;
    s->sids = nullptr;
    if (!id)
        return true;
    if (!array_count(r, s->sidcount, 8, "sids"))
        return false;
    s->sids = chunk<SidAttr>(s, "netr_SidAttr", s->sidcount);
    if (!s->sids && s->sidcount)
        return r.fail(ALLOC, "sids");
    // Remembers where the 8-byte items begin, because their pointer words are needed again once
    // all items are read. The count word has just left `off` at a multiple of 4, so no padding
    // comes before the first item; the pointer word of item 2 is at items + 16.
    uint32_t items = r.off;
    for (uint32_t k = 0; k < s->sidcount; k++) {
        // Set before anything can fail, and left null when the item's pointer word is 0.
        s->sids[k].sid = nullptr;
        if (!r.num(&id) || !r.num(&s->sids[k].attributes))
            return false;
    }
    // The targets follow in the order of the items' pointer words.
    for (uint32_t k = 0; k < s->sidcount; k++)
        if (load_le<uint32_t>(r.data + items + 8 * k) && !sid2(r, s->sids, &s->sids[k].sid))
            return false;
    return true;
}

} // namespace

bool decode(const uint8_t* data, size_t size, Answer* a, Error* err) {
    Reader r{data, uint32_t(size), 0, err};
    // The cast above has cut the size to 32 bits, so a larger message has to be refused before the
    // first read.
    if (size > UINT32_MAX)
        return r.fail(BUFSIZE, "message of %zu bytes", size);
    *a = Answer{};
    uint16_t level;
    uint32_t id;
    if (!r.num(&level) || !r.num(&id))
        return false;
    // Level and pointer word have been read by now, but nothing has been allocated yet.
    if (level != 3)
        return r.fail(INVALID, "level %u: only the answer of level 3 is known here", level);
    Validation* v = chunk<Validation>(a, "netr_Validation");
    if (!v)
        return r.fail(ALLOC, "validation");
    // Linked as soon as it exists; each target is a talloc child as well, so freeing `a` also
    // releases a half-decoded answer.
    a->validation = v;
    v->level = level;
    v->sam3 = nullptr;
    if (id) {
        v->sam3 = chunk<SamInfo3>(v, "netr_SamInfo3");
        if (!v->sam3)
            return r.fail(ALLOC, "sam3");
        if (!sam_info3(r, v->sam3))
            return false;
    }
    // These two and `result` follow the validation with all its targets. After the single byte,
    // num() skips up to three bytes to reach the flags.
    a->authoritative = chunk<uint8_t>(a, "uint8");
    a->flags = chunk<uint32_t>(a, "uint32");
    if (!a->authoritative || !a->flags)
        return r.fail(ALLOC, "answer");
    if (!r.num(a->authoritative) || !r.num(a->flags) || !r.num(&a->result))
        return false;
    // A message that decodes but goes on is refused too, so success means that every byte was
    // consumed.
    if (r.left())
        return r.fail(UNREAD_BYTES, "%u bytes left after the answer", r.left());
    return true;
}

} // namespace handcoded
