// Contexts, byte-level primitives, error texts and text conversion.
#include <utf8.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/ndr/walk.h"

namespace {

struct ErrorText {
    int code;
    const char* text;
};
constexpr ErrorText kErrors[] = {
    {NDR_ERR_SUCCESS, "success"},
    {NDR_ERR_ARRAY_SIZE, "a count disagrees with its count member"},
    {NDR_ERR_BAD_SWITCH, "bad union level"},
    {NDR_ERR_OFFSET, "varying array offset is not 0"},
    {NDR_ERR_CHARCNV, "text cannot be converted"},
    {NDR_ERR_LENGTH, "count too large"},
    {NDR_ERR_STRING, "bad text length or missing NUL"},
    {NDR_ERR_BUFSIZE, "buffer too small"},
    {NDR_ERR_RANGE, "number out of range"},
    {NDR_ERR_NULL_POINTER, "null reference pointer"},
    {NDR_ERR_UNION_ARM, "union holds an arm other than its level selects"},
    {NDR_ERR_INVALID, "invalid call"},
    {NDR_ERR_ALLOC, "out of memory"},
    {NDR_ERR_NDR64_WORD, "NDR64 count above 32 bits"},
    {NDR_ERR_DEPTH, "records nested too deeply"},
    {NDR_ERR_UNREAD_BYTES, "unread bytes"},
};

// Formats into a talloc string under ctx; the previous text, if any, is released.
const char* set_error(void* ctx, const char* old, const char* function, const char* location,
                      const char* format, va_list ap) {
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%s (%s): ", function, location);
    if (n < 0 || size_t(n) >= sizeof buf)
        n = 0;
    std::vsnprintf(buf + n, sizeof buf - size_t(n), format, ap);
    if (old)
        talloc_free(const_cast<char*>(old));
    return talloc_strdup(ctx, buf);
}

} // namespace

const char* ndr_map_error2string(int code) {
    for (const auto& e : kErrors)
        if (e.code == code)
            return e.text;
    return "unknown NDR error";
}

int _ndr_pull_error(ndr_pull* ndr, int code, const char* function, const char* location, const char* format,
                    ...) {
    va_list ap;
    va_start(ap, format);
    ndr->error = set_error(ndr, ndr->error, function, location, format, ap);
    va_end(ap);
    return code;
}

int _ndr_push_error(ndr_push* ndr, int code, const char* function, const char* location, const char* format,
                    ...) {
    va_list ap;
    va_start(ap, format);
    ndr->error = set_error(ndr, ndr->error, function, location, format, ap);
    va_end(ap);
    return code;
}

ndr_push* ndr_push_init_ctx(TALLOC_CTX* mem_ctx) {
    auto* ndr = static_cast<ndr_push*>(talloc_zero_size(mem_ctx, sizeof(ndr_push)));
    if (!ndr)
        return nullptr;
    talloc_set_name_const(ndr, "ndr_push");
    ndr->alloc_size = 256;
    ndr->data = static_cast<uint8_t*>(talloc_size(ndr, ndr->alloc_size));
    if (!ndr->data) {
        talloc_free(ndr);
        return nullptr;
    }
    return ndr;
}

kelta::DATA_BLOB ndr_push_blob(ndr_push* ndr) {
    return kelta::DATA_BLOB{ndr->data, ndr->offset};
}

ndr_pull* ndr_pull_init_blob(const kelta::DATA_BLOB* blob, TALLOC_CTX* parent) {
    if (!blob || blob->length > UINT32_MAX || (blob->length && !blob->data))
        return nullptr;
    auto* ndr = static_cast<ndr_pull*>(talloc_zero_size(parent, sizeof(ndr_pull)));
    if (!ndr)
        return nullptr;
    talloc_set_name_const(ndr, "ndr_pull");
    ndr->data = blob->data;
    ndr->data_size = uint32_t(blob->length);
    ndr->budget = kelta::ndr::kPullBytesPerByte * blob->length + kelta::ndr::kPullSlack;
    ndr->marks = ndr->inline_marks;
    ndr->mark_room = kInlineMarks;
    return ndr;
}

namespace kelta::ndr {

int push_grow(ndr_push* ndr, size_t extra) {
    // A 64-bit sum, so that it cannot wrap where size_t is 32 bits.
    uint64_t need = uint64_t(ndr->offset) + extra;
    if (need > UINT32_MAX)
        return PUSH_ERR(ndr, NDR_ERR_LENGTH, "message above 4 GiB");
    if (need <= ndr->alloc_size)
        return NDR_ERR_SUCCESS;
    uint64_t size = ndr->alloc_size;
    while (size < need)
        size = size * 2 > UINT32_MAX ? UINT32_MAX : size * 2;
    auto* p = static_cast<uint8_t*>(talloc_realloc_size(ndr, ndr->data, size_t(size)));
    if (!p)
        return PUSH_ERR(ndr, NDR_ERR_ALLOC, "cannot grow the message to %llu bytes",
                        (unsigned long long)size);
    ndr->data = p;
    ndr->alloc_size = uint32_t(size);
    return NDR_ERR_SUCCESS;
}

int push_uint_slow(ndr_push* ndr, unsigned size, uint64_t v) {
    NDR_CHECK(push_align(ndr, size));
    uint8_t b[8];
    bool big = ndr->flags & LIBNDR_FLAG_BIGENDIAN;
    for (unsigned i = 0; i < size; i++)
        b[big ? size - 1 - i : i] = uint8_t(v >> (8 * i));
    return push_bytes(ndr, b, size);
}

int push_word_too_wide(ndr_push* ndr, uint64_t v) {
    return PUSH_ERR(ndr, NDR_ERR_RANGE, "%llu does not fit in a 4-byte word", (unsigned long long)v);
}

int pull_short(ndr_pull* ndr, uint64_t n) {
    return PULL_ERR(ndr, NDR_ERR_BUFSIZE, "%llu bytes needed at offset %u, %u left", (unsigned long long)n,
                    ndr->offset, pull_left(ndr));
}

int pull_uint_slow(ndr_pull* ndr, unsigned size, uint64_t* v) {
    NDR_CHECK(pull_align(ndr, size));
    const uint8_t* b;
    NDR_CHECK(pull_bytes(ndr, size, &b));
    bool big = ndr->flags & LIBNDR_FLAG_BIGENDIAN;
    uint64_t r = 0;
    for (unsigned i = 0; i < size; i++)
        r |= uint64_t(b[big ? size - 1 - i : i]) << (8 * i);
    *v = r;
    return NDR_ERR_SUCCESS;
}

int pull_count_too_wide(ndr_pull* ndr, uint64_t w) {
    return PULL_ERR(ndr, NDR_ERR_NDR64_WORD, "count 0x%llx above 32 bits", (unsigned long long)w);
}

namespace {

// What the conversions read and write through: UTF-16 units in a byte order on the wire, and
// outputs that only count what would be written.
struct WireUnits {
    uint8_t* p;
    bool big;
    WireUnits& operator*() { return *this; }
    WireUnits& operator=(uint16_t u) {
        p[big ? 1 : 0] = uint8_t(u);
        p[big ? 0 : 1] = uint8_t(u >> 8);
        return *this;
    }
    WireUnits& operator++() {
        p += 2;
        return *this;
    }
    WireUnits operator++(int) {
        WireUnits old = *this;
        p += 2;
        return old;
    }
};
struct WireUnitsIn {
    const uint8_t* p;
    bool big;
    uint16_t operator*() const { return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
    WireUnitsIn& operator++() {
        p += 2;
        return *this;
    }
    WireUnitsIn operator++(int) {
        WireUnitsIn old = *this;
        p += 2;
        return old;
    }
    bool operator==(const WireUnitsIn& o) const { return p == o.p; }
};
struct Counter {
    size_t n = 0;
    Counter& operator*() { return *this; }
    template <class T> Counter& operator=(T) { return *this; }
    Counter& operator++() {
        n++;
        return *this;
    }
    Counter operator++(int) {
        Counter old = *this;
        n++;
        return old;
    }
};

// Most texts are ASCII: their leading ASCII run is taken a unit a byte, and the conversion
// library sees only what follows it.
bool ascii(char c) {
    return c && uint8_t(c) < 0x80;
}
size_t ascii_run(const char* s) {
    size_t i = 0;
    while (ascii(s[i]))
        i++;
    return i;
}

// A new text of len bytes and its NUL under holder, drawn from the budget.
int new_text(ndr_pull* ndr, void* holder, size_t len, char** out) {
    NDR_CHECK(pull_charge(ndr, len + 1, "text"));
    *out = static_cast<char*>(talloc_named_const(holder, len + 1, "text"));
    if (!*out)
        return PULL_ERR(ndr, NDR_ERR_ALLOC, "text of %zu bytes", len);
    return NDR_ERR_SUCCESS;
}

} // namespace

bool utf16_length(const char* s, size_t* units) {
    size_t ascii = ascii_run(s);
    if (!s[ascii]) {
        *units = ascii;
        return true;
    }
    try {
        *units = ascii + utf8::utf8to16(s + ascii, s + ascii + std::strlen(s + ascii), Counter{}).n;
    } catch (const utf8::exception&) {
        return false;
    }
    return true;
}

int push_text_units(ndr_push* ndr, const char* s, size_t units) {
    NDR_CHECK(push_reserve(ndr, units * 2));
    WireUnits to{ndr->data + ndr->offset, bool(ndr->flags & LIBNDR_FLAG_BIGENDIAN)};
    size_t i = 0;
    for (; ascii(s[i]); i++)
        *to++ = uint16_t(uint8_t(s[i]));
    // The text was checked by utf16_length, so this cannot throw.
    if (s[i])
        utf8::utf8to16(s + i, s + i + std::strlen(s + i), to);
    ndr->offset += uint32_t(units * 2);
    return NDR_ERR_SUCCESS;
}

uint32_t units_to_nul(const uint8_t* b, uint32_t n) {
    uint32_t i = 0;
    while (i < n && (b[2 * i] | b[2 * i + 1]))
        i++;
    return i;
}

int pull_units_text(ndr_pull* ndr, void* holder, const uint8_t* b, uint32_t n, const char* what,
                    const char** out) {
    bool big = ndr->flags & LIBNDR_FLAG_BIGENDIAN;
    // The leading ASCII run: its high bytes are 0 and its low bytes below 0x80.
    unsigned hi = big ? 0 : 1;
    uint32_t ascii = 0;
    while (ascii < n && !b[2 * ascii + hi] && b[2 * ascii + 1 - hi] < 0x80)
        ascii++;
    WireUnitsIn from{b + 2 * size_t(ascii), big}, to{b + 2 * size_t(n), big};
    size_t len = ascii;
    if (ascii < n) {
        try {
            len += utf8::utf16to8(from, to, Counter{}).n;
        } catch (const utf8::exception&) {
            return PULL_ERR(ndr, NDR_ERR_CHARCNV, "%s: broken UTF-16", what);
        }
    }
    char* p;
    NDR_CHECK(new_text(ndr, holder, len, &p));
    for (uint32_t i = 0; i < ascii; i++)
        p[i] = char(b[2 * i + 1 - hi]);
    p[ascii] = 0;
    // The units were checked above, so this cannot throw.
    if (ascii < n)
        *utf8::utf16to8(from, to, p + ascii) = 0;
    *out = p;
    return NDR_ERR_SUCCESS;
}

namespace {
thread_local std::string g_last_error;
} // namespace

int mark_grow(ndr_pull* ndr) {
    uint32_t room = ndr->mark_room;
    auto* grown = room < UINT32_MAX / 2 ? talloc_array(ndr, ndr_mark, 2 * size_t(room)) : nullptr;
    if (!grown)
        return PULL_ERR(ndr, NDR_ERR_ALLOC, "pending lengths");
    talloc_set_name_const(grown, "pending lengths");
    std::memcpy(grown, ndr->marks, room * sizeof(ndr_mark));
    if (ndr->marks != ndr->inline_marks)
        talloc_free(ndr->marks);
    ndr->marks = grown;
    ndr->mark_room = 2 * room;
    return NDR_ERR_SUCCESS;
}

int MarkScope::marks_left(ndr_pull* ndr) {
    return PULL_ERR(ndr, NDR_ERR_INVALID, "%u pointer targets left unread", ndr->mark_end - ndr->mark_head);
}

void set_last_error(const char* text) {
    g_last_error = text ? text : "";
}
const char* last_error() {
    return g_last_error.c_str();
}

int pull_over_budget(ndr_pull* ndr, uint64_t size, const char* name) {
    return PULL_ERR(ndr, NDR_ERR_LENGTH, "%s: %llu bytes of records, %llu left of what %u bytes may make",
                    name, (unsigned long long)size, (unsigned long long)ndr->budget, ndr->data_size);
}

int pull_alloc(ndr_pull* ndr, void* holder, uint64_t size, const char* name, void** out) {
    NDR_CHECK(pull_charge(ndr, size, name));
    void* p = _talloc_zero(holder, size_t(size), name);
    if (!p)
        return PULL_ERR(ndr, NDR_ERR_ALLOC, "%s: %llu bytes", name, (unsigned long long)size);
    *out = p;
    return NDR_ERR_SUCCESS;
}

void pull_release(ndr_pull* ndr, const void* p) {
    if (!p)
        return;
    ndr->budget += talloc_get_size(p) + kChunkCost;
    talloc_free(const_cast<void*>(p));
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
