// Contexts, byte-level primitives and error texts.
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

// Formats into a talloc string under ctx (none where ctx is null); the previous text, if any,
// is released.
const char* set_error(void* ctx, const char* old, const char* function, const char* location,
                      const char* format, va_list ap) {
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%s (%s): ", function, location);
    if (n < 0 || size_t(n) >= sizeof buf)
        n = 0;
    std::vsnprintf(buf + n, sizeof buf - size_t(n), format, ap);
    if (old)
        talloc_free(const_cast<char*>(old));
    return ctx ? talloc_strdup(ctx, buf) : nullptr;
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
    ndr->error = set_error(kelta::ndr::pull_mem(ndr), ndr->error, function, location, format, ap);
    va_end(ap);
    return code;
}

int _ndr_push_error(ndr_push* ndr, int code, const char* function, const char* location, const char* format,
                    ...) {
    va_list ap;
    va_start(ap, format);
    ndr->error = set_error(ndr->owner, ndr->error, function, location, format, ap);
    va_end(ap);
    return code;
}

namespace {

// Not zeroed whole: the inline room for units and bytes is written before it is read.
void init_push(ndr_push* ndr, void* owner) {
    ndr->owner = owner;
    ndr->flags = ndr->offset = ndr->ptr_count = ndr->depth = 0;
    ndr->error = nullptr;
    kelta::ndr::forget_kept_texts(ndr);
    ndr->kept_bytes = ndr->inline_kept;
    ndr->kept_room = kInlineKeptBytes;
    ndr->data = ndr->inline_data;
    ndr->alloc_size = kInlineDataBytes;
}

} // namespace

ndr_push* ndr_push_init_ctx(TALLOC_CTX* mem_ctx) {
    auto* ndr = static_cast<ndr_push*>(talloc_size(mem_ctx, sizeof(ndr_push)));
    if (!ndr)
        return nullptr;
    talloc_set_name_const(ndr, "ndr_push");
    init_push(ndr, ndr);
    return ndr;
}

void ndr_push_init_held(ndr_push* ndr) {
    init_push(ndr, nullptr);
}

void ndr_push_release(ndr_push* ndr, const char* location) {
    if (ndr->data != ndr->inline_data)
        _talloc_free(ndr->data, location);
    if (ndr->kept_bytes != ndr->inline_kept)
        _talloc_free(ndr->kept_bytes, location);
    if (ndr->error)
        _talloc_free(const_cast<char*>(ndr->error), location);
}

kelta::DATA_BLOB ndr_push_blob(ndr_push* ndr) {
    return kelta::DATA_BLOB{ndr->data, ndr->offset};
}

namespace {

// Every field but the inline marks, which are written before they are read; false for a blob
// that no context reads.
bool pull_start(ndr_pull* ndr, const kelta::DATA_BLOB* blob, TALLOC_CTX* mem) {
    if (!blob || blob->length > UINT32_MAX || (blob->length && !blob->data))
        return false;
    ndr->flags = ndr->offset = ndr->relative_highest_offset = ndr->depth = 0;
    ndr->data = blob->data;
    ndr->data_size = uint32_t(blob->length);
    ndr->error = nullptr;
    ndr->mem = mem;
    ndr->budget = kelta::ndr::kPullBytesPerByte * blob->length + kelta::ndr::kPullSlack;
    ndr->marks = ndr->inline_marks;
    ndr->mark_room = kInlineMarks;
    ndr->mark_head = ndr->mark_end = 0;
    return true;
}

} // namespace

ndr_pull* ndr_pull_init_blob(const kelta::DATA_BLOB* blob, TALLOC_CTX* parent) {
    auto* ndr = static_cast<ndr_pull*>(talloc_size(parent, sizeof(ndr_pull)));
    if (!ndr)
        return nullptr;
    talloc_set_name_const(ndr, "ndr_pull");
    if (!pull_start(ndr, blob, ndr)) {
        talloc_free(ndr);
        return nullptr;
    }
    return ndr;
}

namespace kelta::ndr {

LocalPull::LocalPull(const DATA_BLOB* blob, const char* free_site)
    : ok_(pull_start(&ndr_, blob, nullptr)), free_site_(free_site) {}

LocalPull::~LocalPull() {
    if (ok_ && ndr_.mem)
        _talloc_free(ndr_.mem, free_site_);
}

TALLOC_CTX* pull_mem(ndr_pull* ndr) {
    if (!ndr->mem)
        ndr->mem = talloc_named_const(nullptr, 0, "ndr_pull");
    return ndr->mem;
}

uint8_t* grow_from_inline(void* owner, uint8_t* data, const uint8_t* inline_room, uint32_t used,
                          uint64_t need, uint64_t* size, const char* name) {
    while (*size < need)
        *size = *size * 2 > UINT32_MAX ? UINT32_MAX : *size * 2;
    uint8_t* old = data == inline_room ? nullptr : data;
    auto* p = static_cast<uint8_t*>(talloc_realloc_size(owner, old, size_t(*size)));
    if (!p)
        return nullptr;
    talloc_set_name_const(p, name);
    if (!old)
        std::memcpy(p, inline_room, used);
    return p;
}

int push_grow(ndr_push* ndr, size_t extra) {
    // A 64-bit sum, so that it cannot wrap where size_t is 32 bits.
    uint64_t need = uint64_t(ndr->offset) + extra;
    if (need > UINT32_MAX)
        return PUSH_ERR(ndr, NDR_ERR_LENGTH, "message above 4 GiB");
    if (need <= ndr->alloc_size)
        return NDR_ERR_SUCCESS;
    uint64_t size = ndr->alloc_size;
    uint8_t* p =
        grow_from_inline(ndr->owner, ndr->data, ndr->inline_data, ndr->offset, need, &size, "message");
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
thread_local std::string g_last_error;
} // namespace

int mark_grow(ndr_pull* ndr) {
    uint32_t room = ndr->mark_room;
    TALLOC_CTX* mem = pull_mem(ndr);
    auto* grown = mem && room < UINT32_MAX / 2 ? talloc_array(mem, ndr_mark, 2 * size_t(room)) : nullptr;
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

} // namespace kelta::ndr
