#include "librpc/gen_ndr/conventions/slot.h"

#include <cstring>
#include <talloc.h>
#include <unordered_map>
#include <vector>

namespace kelta {

namespace {
// The tags of each type's sites that belong to no row: first its own (TypeSite), then for a
// union each arm's (ArmSite), in that order. A tag is a talloc name in the form of a source
// location ("librpc/gen_ndr/py_netlogon.cpp:123"), made once and kept for the process, since
// talloc keeps the pointer, not a copy.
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
    s.blob_name = "DATA_BLOB: " + s.tag_ref;
}

int64_t switch_value(const void* rec, const Slot& s) {
    uint64_t v = level_of(*s.sw, *s.m, static_cast<const uint8_t*>(rec));
    if (s.sw->kind == Kind::i32)
        return int32_t(v);
    return int64_t(v);
}

uint64_t item_count(const void* rec, const Slot& s) {
    return items_of(*s.count, *s.m, static_cast<const uint8_t*>(rec));
}

} // namespace kelta
