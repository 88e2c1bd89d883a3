// Texts between UTF-8 in the record and UTF-16 units on the wire: one routine a direction,
// which checks each character as it writes it.
#include <bit>
#include <cstdint>
#include <cstring>

#include "host/ndr/walk.h"

namespace kelta::ndr {
namespace {

// Four units at once where the host is little-endian (nearly every host), tested with one mask
// of their eight bytes.
constexpr bool kWordAtATime = std::endian::native == std::endian::little;

uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Whether the eight bytes at p are all ASCII: on any host, since each byte is tested alike.
bool ascii8(const uint8_t* p) {
    return !(load8(p) & 0x8080808080808080u);
}

// Whether a three-byte sequence (its bytes in w, the first lowest) is neither overlong (lead
// 0xe0 with a second byte below 0xa0) nor a surrogate (lead 0xed with one from 0xa0): told
// by the lead's low four bits and the second byte's bit 5, with no code point worked out.
bool three_byte(uint32_t w) {
    uint32_t key = (w & 0x0f) | (w >> 9 & 0x10);
    return !((0x20000001u >> key) & 1);
}

// ---- UTF-8 to UTF-16 -----------------------------------------------------------------------
// Where the units go: written in a byte order, or only counted.
template <bool Big> struct WireUnits {
    uint8_t* p;
    void put(uint32_t u) {
        p[Big ? 1 : 0] = uint8_t(u);
        p[Big ? 0 : 1] = uint8_t(u >> 8);
        p += 2;
    }
    void ascii8(const uint8_t* s) {
        for (unsigned i = 0; i < 8; i++) {
            p[2 * i + (Big ? 1 : 0)] = s[i];
            p[2 * i + (Big ? 0 : 1)] = 0;
        }
        p += 16;
    }
};
struct UnitCount {
    size_t n = 0;
    void put(uint32_t) { n++; }
    void ascii8(const uint8_t*) { n += 8; }
};

// Four bytes as one number, the first lowest, on any host.
uint32_t load4(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap32(w);
    return w;
}

// The characters from s while s < limit (four bytes readable at each), until eight ASCII bytes
// follow before end: where it stopped, or null at a sequence that is not UTF-8. Each form is
// told by one mask of its four bytes. One character a turn: in text that mixes forms, as names
// do, a loop for each form would be left at nearly every character. Only three-byte forms,
// which come in long runs (CJK text), keep a loop of their own.
template <class Out>
const uint8_t* characters(const uint8_t* s, const uint8_t* limit, const uint8_t* end, Out& out_) {
    // A copy the compiler can keep in registers: the bytes it writes cannot be its own.
    Out out = out_;
    while (s < limit) {
        uint32_t w = load4(s);
        if (!(w & 0x80)) {
            // An ASCII run of eight or more is left to the caller's loop.
            if (!(w & 0x80808080) && end - s >= 8 && ascii8(s))
                break;
            out.put(w & 0x7f);
            s += 1;
        } else if ((w & 0xc0e0) == 0x80c0) {
            // 0xc0 and 0xc1 would lead overlong forms.
            if (!(w & 0x1e))
                return nullptr;
            out.put((w & 0x1f) << 6 | (w >> 8 & 0x3f));
            s += 2;
        } else if ((w & 0xc0c0f0) == 0x8080e0) {
            do {
                if (!three_byte(w))
                    return nullptr;
                out.put((w & 0x0f) << 12 | (w >> 2 & 0xfc0) | (w >> 16 & 0x3f));
                s += 3;
                if (s >= limit)
                    break;
                w = load4(s);
            } while ((w & 0xc0c0f0) == 0x8080e0);
        } else if ((w & 0xc0c0c0f8) == 0x808080f0) {
            uint32_t cp = (w & 0x07) << 18 | (w << 4 & 0x3f000) | (w >> 10 & 0xfc0) | (w >> 24 & 0x3f);
            // Overlong (below U+10000) or past U+10FFFF.
            if (cp - 0x10000 > 0xfffff)
                return nullptr;
            out.put(0xd7c0 + (cp >> 10));
            out.put(0xdc00 | (cp & 0x3ff));
            s += 4;
        } else {
            return nullptr;
        }
    }
    out_ = out;
    return s;
}

// The units of the bytes [s, end), none of them NUL; false at the first sequence that is not
// UTF-8: a stray continuation byte, a lead without its continuations, an overlong form, an
// encoded surrogate, or a character past U+10FFFF.
template <class Out> bool utf8_to_utf16(const uint8_t* s, const uint8_t* end, Out& out_) {
    Out out = out_;
    for (;;) {
        while (end - s >= 8 && ascii8(s)) {
            out.ascii8(s);
            s += 8;
        }
        for (; s < end && *s < 0x80; s++)
            out.put(*s);
        if (end - s < 4)
            break;
        s = characters(s, end - 3, end, out);
        if (!s)
            return false;
    }
    if (s < end) {
        // The last bytes, fewer than four, read with zeros after them, which no sequence takes
        // as a continuation byte.
        uint8_t last[8] = {};
        size_t left = size_t(end - s);
        std::memcpy(last, s, left);
        if (characters(last, last + left, last + left, out) != last + left)
            return false;
    }
    out_ = out;
    return true;
}

const uint8_t* bytes_of(const char* s) {
    return reinterpret_cast<const uint8_t*>(s);
}

// ---- UTF-16 to UTF-8 -----------------------------------------------------------------------
enum class Stop { end, nul, broken };
struct Run {
    uint32_t read;  // units taken
    size_t written; // bytes written
    Stop stop;
};

template <bool Big> uint32_t unit_of(const uint8_t* p) {
    return Big ? uint32_t(p[0] << 8 | p[1]) : uint32_t(p[1] << 8 | p[0]);
}

// Whether the four units at b are ASCII (each high byte 0, each low byte below 0x80 and not 0);
// if so, their bytes go to out. Never on a big-endian host, which takes them one at a time.
template <bool Big> bool ascii4(const uint8_t* b, char* out) {
    constexpr uint64_t kNotAscii = Big ? 0x80ff80ff80ff80ffu : 0xff80ff80ff80ff80u;
    if (!kWordAtATime)
        return false;
    uint64_t w = load8(b);
    // A unit below 0x80 (Big: its byte, in the lane's high half) plus 0x7fff sets the lane's top
    // bit exactly when it is not 0, and carries into no other lane.
    if ((w & kNotAscii) || ((w + 0x7fff7fff7fff7fffu) & 0x8000800080008000u) != 0x8000800080008000u)
        return false;
    for (unsigned k = 0; k < 4; k++)
        out[k] = char(b[2 * k + (Big ? 1 : 0)]);
    return true;
}

// The ASCII units that open the n at b, a byte each into out: how many there are.
template <bool Big> uint32_t ascii_prefix(const uint8_t* b, uint32_t n, char* out) {
    uint32_t i = 0;
    while (n - i >= 4 && ascii4<Big>(b + 2 * size_t(i), out + i))
        i += 4;
    for (; i < n && unit_of<Big>(b + 2 * size_t(i)) - 1 < 0x7f; i++)
        out[i] = char(unit_of<Big>(b + 2 * size_t(i)));
    return i;
}

// A character's bytes, the lowest of w first, go to out as one store of four: those past the
// character land where the next character's bytes or the text's NUL overwrite them, or in the
// room left past the text's end.
void put_utf8(char* out, uint32_t w) {
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap32(w);
    std::memcpy(out, &w, 4);
}

// The units from p while p < limit into o, up to the first NUL unit; stops at a surrogate
// without its partner (broken). Wide: eight bytes can be read at each p, so a unit's partner
// and four ASCII units at once need no check of the end; else limit is the end. One unit a turn: in text that
// mixes forms, as names do, a loop for each form would be left at nearly every unit. Only three-byte forms,
// which come in long runs (CJK text), keep a loop of their own.
template <bool Big, bool Wide> Stop units_to_utf8(const uint8_t*& p_, const uint8_t* limit, char*& o_) {
    // Copies the compiler can keep in registers.
    const uint8_t* p = p_;
    char* o = o_;
    Stop stop = Stop::end;
    while (p < limit) {
        uint32_t u = unit_of<Big>(p);
        if (u - 1 < 0x7f) {
            if (Wide && ascii4<Big>(p, o)) {
                p += 8;
                o += 4;
                continue;
            }
            *o++ = char(u);
            p += 2;
        } else if (u - 0x80 < 0x780) {
            put_utf8(o, (0xc0 | u >> 6) | (0x80 | (u & 0x3f)) << 8);
            o += 2;
            p += 2;
        } else if (u - 0xd800 >= 0x800) {
            if (!u) {
                stop = Stop::nul;
                break;
            }
            do {
                put_utf8(o, (0xe0 | u >> 12) | (0x80 | (u >> 6 & 0x3f)) << 8 | (0x80 | (u & 0x3f)) << 16);
                o += 3;
                p += 2;
            } while (p < limit && (u = unit_of<Big>(p)) >= 0x800 && u - 0xd800 >= 0x800);
        } else {
            uint32_t low = Wide || limit - p >= 4 ? unit_of<Big>(p + 2) : 0;
            if (u >= 0xdc00 || low - 0xdc00 >= 0x400) {
                stop = Stop::broken;
                break;
            }
            uint32_t cp = 0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00);
            put_utf8(o, (0xf0 | cp >> 18) | (0x80 | (cp >> 12 & 0x3f)) << 8 |
                            (0x80 | (cp >> 6 & 0x3f)) << 16 | (0x80 | (cp & 0x3f)) << 24);
            o += 4;
            p += 4;
        }
    }
    p_ = p;
    o_ = o;
    return stop;
}

// The n units at b as UTF-8 into out, up to the first NUL unit; stops at a surrogate without
// its partner (broken). out has room for three bytes a unit and one more: the most the units
// can make, and the slack that each character's store of four bytes needs (put_utf8).
template <bool Big> Run utf16_to_utf8(const uint8_t* b, uint32_t n, char* out) {
    const uint8_t *p = b, *end = b + 2 * size_t(n);
    char* o = out;
    Stop stop = n >= 4 ? units_to_utf8<Big, true>(p, end - 6, o) : Stop::end;
    if (stop == Stop::end)
        stop = units_to_utf8<Big, false>(p, end, o);
    return {uint32_t((p - b) / 2), size_t(o - out), stop};
}

Run utf16_to_utf8(bool big, const uint8_t* b, uint32_t n, char* out) {
    return big ? utf16_to_utf8<true>(b, n, out) : utf16_to_utf8<false>(b, n, out);
}

uint32_t ascii_prefix(bool big, const uint8_t* b, uint32_t n, char* out) {
    return big ? ascii_prefix<true>(b, n, out) : ascii_prefix<false>(b, n, out);
}

// A new text of len bytes and its NUL under holder, drawn from the budget.
int new_text(ndr_pull* ndr, void* holder, size_t len, char** out) {
    NDR_CHECK(pull_charge(ndr, len + 1, "text"));
    *out = static_cast<char*>(talloc_named_const(holder, len + 1, "text"));
    if (!*out)
        return PULL_ERR(ndr, NDR_ERR_ALLOC, "text of %zu bytes", len);
    return NDR_ERR_SUCCESS;
}

// The units of the len bytes of s, counted; false where they are not UTF-8.
bool count_units(const char* s, size_t len, size_t* units) {
    UnitCount count;
    if (!utf8_to_utf16(bytes_of(s), bytes_of(s) + len, count))
        return false;
    *units = count.n;
    return true;
}

// Converts the len bytes of s into the units at `to` (room for len of them) in the context's
// byte order; false where they are not UTF-8.
bool units_into(const ndr_push* ndr, const char* s, size_t len, uint8_t* to, size_t* units) {
    bool ok;
    uint8_t* end;
    if (ndr->flags & LIBNDR_FLAG_BIGENDIAN) {
        WireUnits<true> out{to};
        ok = utf8_to_utf16(bytes_of(s), bytes_of(s) + len, out);
        end = out.p;
    } else {
        WireUnits<false> out{to};
        ok = utf8_to_utf16(bytes_of(s), bytes_of(s) + len, out);
        end = out.p;
    }
    *units = size_t(end - to) / 2;
    return ok;
}

int not_utf8(ndr_push* ndr, const char* what) {
    return PUSH_ERR(ndr, NDR_ERR_CHARCNV, "%s: text is not UTF-8", what);
}

// Room for `need` more kept bytes; false where there is none to be had.
bool kept_room(ndr_push* ndr, size_t need) {
    uint64_t want = uint64_t(ndr->kept_used) + need;
    if (want <= ndr->kept_room)
        return true;
    if (want > UINT32_MAX / 2)
        return false;
    uint64_t room = ndr->kept_room;
    uint8_t* grown = grow_from_inline(ndr->owner, ndr->kept_bytes, ndr->inline_kept, ndr->kept_used, want,
                                      &room, "kept text units");
    if (!grown)
        return false;
    ndr->kept_bytes = grown;
    ndr->kept_room = uint32_t(room);
    return true;
}

// The kept entry of `key` and text s: the next in order, or the one kept last (a record
// packed whole inside another's second phase); null where it was not kept.
const ndr_kept_text* take_kept(ndr_push* ndr, const void* key, const char* s) {
    const ndr_kept_text* e = nullptr;
    if (ndr->kept_head < ndr->kept_end) {
        const ndr_kept_text& first = ndr->kept[ndr->kept_head];
        const ndr_kept_text& last = ndr->kept[ndr->kept_end - 1];
        if (first.key == key && first.text == s) {
            e = &first;
            ndr->kept_head++;
        } else if (last.key == key && last.text == s) {
            e = &last;
            ndr->kept_end--;
        }
    }
    return e;
}

} // namespace

void forget_kept_texts(ndr_push* ndr) {
    ndr->kept_head = ndr->kept_end = ndr->kept_used = 0;
}

int push_text_units(ndr_push* ndr, const char* s, const char* what, size_t* units) {
    size_t len = std::strlen(s), most = len;
    // Room for the most units the bytes can make, one a byte. Only a text of gigabytes finds no
    // such room; it is counted first, so that it is refused as broken before as too long.
    if (uint64_t(ndr->offset) + 2 * uint64_t(len) > UINT32_MAX && !count_units(s, len, &most))
        return not_utf8(ndr, what);
    NDR_CHECK(push_reserve(ndr, 2 * most));
    if (!units_into(ndr, s, len, ndr->data + ndr->offset, units))
        return not_utf8(ndr, what);
    ndr->offset += uint32_t(2 * *units);
    return NDR_ERR_SUCCESS;
}

int keep_text_units(ndr_push* ndr, const void* key, const char* s, const char* what, size_t* units) {
    size_t len = std::strlen(s);
    if (ndr->kept_end == kKeptTexts || !kept_room(ndr, 2 * len))
        return count_units(s, len, units) ? int(NDR_ERR_SUCCESS) : not_utf8(ndr, what);
    if (!units_into(ndr, s, len, ndr->kept_bytes + ndr->kept_used, units))
        return not_utf8(ndr, what);
    ndr->kept[ndr->kept_end++] = ndr_kept_text{key, s, ndr->kept_used, uint32_t(*units)};
    ndr->kept_used += uint32_t(2 * *units);
    return NDR_ERR_SUCCESS;
}

int push_kept_text(ndr_push* ndr, const void* key, const char* s, unsigned size_extra, const char* what,
                   size_t* units) {
    const ndr_kept_text* e = take_kept(ndr, key, s);
    if (!e)
        return push_varying_text(ndr, s, size_extra, false, what, units);
    *units = e->units;
    NDR_CHECK(push_varying_words(ndr, *units + size_extra, *units));
    NDR_CHECK(push_bytes(ndr, ndr->kept_bytes + e->at, 2 * size_t(*units)));
    // Once every kept entry is taken, the room they took is free again.
    if (ndr->kept_head == ndr->kept_end)
        forget_kept_texts(ndr);
    return NDR_ERR_SUCCESS;
}

int push_varying_text(ndr_push* ndr, const char* s, unsigned size_extra, bool nul, const char* what,
                      size_t* units) {
    unsigned w = word_size(ndr->flags);
    NDR_CHECK(push_align(ndr, w));
    NDR_CHECK(push_reserve(ndr, 3 * w));
    uint32_t words = ndr->offset;
    ndr->offset += 3 * w;
    NDR_CHECK(push_text_units(ndr, s, what, units));
    uint32_t end = ndr->offset;
    // The words go back into the room left for them, now that the units are counted.
    ndr->offset = words;
    NDR_CHECK(push_varying_words(ndr, *units + size_extra, *units + (nul ? 1 : 0)));
    ndr->offset = end;
    return nul ? push_zeros(ndr, 2) : NDR_ERR_SUCCESS;
}

uint32_t units_to_nul(const uint8_t* b, uint32_t n) {
    uint32_t i = 0;
    while (i < n && (b[2 * i] | b[2 * i + 1]))
        i++;
    return i;
}

namespace {

// What a converted run is refused for: a text that must end in NUL and has none is refused as
// such, broken units or not; else broken units.
inline int refusal(ndr_pull* ndr, const uint8_t* b, uint32_t n, const Run& r, bool nul_required,
                   const char* what) {
    if (nul_required && r.stop != Stop::nul && units_to_nul(b + 2 * size_t(r.read), n - r.read) == n - r.read)
        return PULL_ERR(ndr, NDR_ERR_STRING, "%s: text without its NUL", what);
    if (r.stop == Stop::broken)
        return PULL_ERR(ndr, NDR_ERR_CHARCNV, "%s: broken UTF-16", what);
    return NDR_ERR_SUCCESS;
}

// Units up to which a text is converted on the stack and then copied into a text of its size.
constexpr uint32_t kShortText = 64;

} // namespace

int pull_units_text(ndr_pull* ndr, void* holder, const uint8_t* b, uint32_t n, bool nul_required,
                    const char* what, const char** out) {
    bool big = ndr->flags & LIBNDR_FLAG_BIGENDIAN;
    if (n <= kShortText) {
        char scratch[3 * kShortText + 1];
        Run r = utf16_to_utf8(big, b, n, scratch);
        NDR_CHECK(refusal(ndr, b, n, r, nul_required, what));
        char* p;
        NDR_CHECK(new_text(ndr, holder, r.written, &p));
        std::memcpy(p, scratch, r.written);
        p[r.written] = 0;
        *out = p;
        return NDR_ERR_SUCCESS;
    }
    // A long text is written where it stays: room for ASCII, a byte a unit, widened at the first
    // unit that is neither ASCII nor NUL to the most the units left can make, three bytes a unit.
    size_t room = n;
    auto* p = static_cast<char*>(talloc_named_const(holder, room + 1, "text"));
    if (!p)
        return PULL_ERR(ndr, NDR_ERR_ALLOC, "text of %zu bytes", room);
    uint32_t ascii = ascii_prefix(big, b, n, p);
    Run r{ascii, ascii, Stop::end};
    if (ascii < n && (b[2 * size_t(ascii)] | b[2 * size_t(ascii) + 1]) == 0) {
        r.stop = Stop::nul;
    } else if (ascii < n) {
        room = ascii + 3 * size_t(n - ascii);
        auto* wider = static_cast<char*>(talloc_realloc_size(holder, p, room + 1));
        if (!wider) {
            talloc_free(p);
            return PULL_ERR(ndr, NDR_ERR_ALLOC, "text of %zu bytes", room);
        }
        p = wider;
        talloc_set_name_const(p, "text");
        Run rest = utf16_to_utf8(big, b + 2 * size_t(ascii), n - ascii, p + ascii);
        r = {ascii + rest.read, ascii + rest.written, rest.stop};
    }
    int err = refusal(ndr, b, n, r, nul_required, what);
    if (!err)
        err = pull_charge(ndr, r.written + 1, "text");
    if (err) {
        talloc_free(p);
        return err;
    }
    if (room > r.written) {
        auto* fitted = static_cast<char*>(talloc_realloc_size(holder, p, r.written + 1));
        if (fitted) {
            p = fitted;
            talloc_set_name_const(p, "text");
        }
    }
    p[r.written] = 0;
    *out = p;
    return NDR_ERR_SUCCESS;
}

int pull_counted_text(ndr_pull* ndr, void* holder, uint64_t len, const char* what, const char** out) {
    uint32_t max, n;
    NDR_CHECK(pull_varying(ndr, what, &max, &n));
    if (len != 2 * uint64_t(n))
        return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: %u units where the length says %llu bytes", what, n,
                        (unsigned long long)len);
    const uint8_t* b;
    NDR_CHECK(pull_bytes(ndr, uint64_t(n) * 2, &b));
    return pull_units_text(ndr, holder, b, n, false, what, out);
}

int pull_text(ndr_pull* ndr, void* holder, const char* s, size_t n, const char** out) {
    char* p;
    NDR_CHECK(new_text(ndr, holder, n, &p));
    if (n)
        std::memcpy(p, s, n);
    p[n] = 0;
    *out = p;
    return NDR_ERR_SUCCESS;
}

} // namespace kelta::ndr
