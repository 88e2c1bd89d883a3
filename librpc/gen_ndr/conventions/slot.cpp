#include "librpc/gen_ndr/conventions/slot.h"

#include <cstring>
#include <talloc.h>

namespace kelta {

std::string site_tag(const Type* t, int site) {
    // The module is the Python name's first part; line numbers only need to be distinct
    // per site, so they come from the type's place in memory order and the site number.
    std::string module(t->py_name, strchr(t->py_name, '.') - t->py_name);
    return "librpc/gen_ndr/py_" + module + ".cpp:" + std::to_string(site);
}

uint64_t read_integer(const void* field, Kind k) {
    switch (k) {
    case Kind::u8:
        return *static_cast<const uint8_t*>(field);
    case Kind::u16:
        return *static_cast<const uint16_t*>(field);
    case Kind::u64:
    case Kind::hyper:
    case Kind::i64:
        return *static_cast<const uint64_t*>(field);
    default:
        return *static_cast<const uint32_t*>(field);
    }
}

void write_integer(void* field, Kind k, uint64_t v) {
    switch (k) {
    case Kind::u8:
        *static_cast<uint8_t*>(field) = uint8_t(v);
        break;
    case Kind::u16:
        *static_cast<uint16_t*>(field) = uint16_t(v);
        break;
    case Kind::u64:
    case Kind::hyper:
    case Kind::i64:
        *static_cast<uint64_t*>(field) = v;
        break;
    default:
        *static_cast<uint32_t*>(field) = uint32_t(v);
        break;
    }
}

int64_t switch_value(const void* rec, const Slot& s) {
    const void* field = static_cast<const char*>(rec) + s.sw->offset;
    uint64_t v = s.sw->kind == Kind::intref ? read_integer(*static_cast<void* const*>(field), s.sw->item)
                                            : read_integer(field, s.sw->kind);
    if (s.m->mask)
        v &= s.m->mask;
    if (s.sw->kind == Kind::i32)
        return int32_t(v);
    return int64_t(v);
}

uint64_t item_count(const void* rec, const Slot& s) {
    const void* field = static_cast<const char*>(rec) + s.count->offset;
    uint64_t n = s.count->kind == Kind::intref
                     ? read_integer(*static_cast<void* const*>(field), s.count->item)
                     : read_integer(field, s.count->kind);
    return items_by(s.m->rule, n);
}

size_t capacity(const void* array, size_t item_size) {
    return array ? talloc_get_size(array) / item_size : 0;
}

} // namespace kelta
