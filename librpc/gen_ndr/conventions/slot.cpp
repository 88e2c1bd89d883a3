#include "librpc/gen_ndr/conventions/slot.h"

#include <cstring>
#include <talloc.h>
#include <unordered_map>
#include <vector>

namespace kelta {

namespace {
// The tags of each type's own sites, then of its union arms' sites, made once.
std::unordered_map<const Type*, std::vector<std::string>>& type_tags() {
    static std::unordered_map<const Type*, std::vector<std::string>> map;
    return map;
}

const char* tag_at(const Type* t, size_t i) {
    auto it = type_tags().find(t);
    if (it == type_tags().end()) {
        reserve_type_lines(t);
        it = type_tags().find(t);
    }
    return it->second[i].c_str();
}
} // namespace

std::string site_tag(const Type* t, int line) {
    // The module is the Python name's first part.
    std::string module(t->py_name, strchr(t->py_name, '.') - t->py_name);
    return "librpc/gen_ndr/py_" + module + ".cpp:" + std::to_string(line);
}

int reserve_lines(int n) {
    static int next = 100;
    int first = next;
    next += n;
    return first;
}

void reserve_type_lines(const Type* t) {
    if (type_tags().count(t))
        return;
    int arms = t->shape == Shape::union_ ? int(ArmSite::count) * t->count : 0;
    int n = int(TypeSite::count) + arms;
    int first = reserve_lines(n);
    std::vector<std::string>& tags = type_tags()[t];
    for (int i = 0; i < n; ++i)
        tags.push_back(site_tag(t, first + i));
}

const char* type_tag(const Type* t, TypeSite site) {
    return tag_at(t, size_t(site));
}

const char* arm_tag(const Type* u, int arm, ArmSite site) {
    return tag_at(u, size_t(TypeSite::count) + size_t(ArmSite::count) * size_t(arm) + size_t(site));
}

void set_row_tags(Slot& s, const Type* t, int first) {
    s.tag = site_tag(t, first);
    s.tag_ref = site_tag(t, first + 1);
    s.tag_array = site_tag(t, first + 2);
    s.tag_item = site_tag(t, first + 3);
    s.tag_item_ref = site_tag(t, first + 4);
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
