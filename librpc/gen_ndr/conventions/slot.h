// The runtime view of one row: what an attribute, an argument or an output needs beyond the
// row itself (its resolved count and switch members, its names and its source location tags).
// Slots are made once at module start-up and live for the process.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/records/describe.h"

#include <string>

namespace kelta {

struct Slot {
    const Type* owner = nullptr;
    const Member* m = nullptr;
    const Member* count = nullptr; // resolved from m->count
    const Member* sw = nullptr;    // resolved from m->sw
    // The Python type of the record or union that the member holds, as the owner's module
    // sees it: its own type, or the one it fetched from a sibling module.
    PyTypeObject* py = nullptr;
    bool op = false;   // member of an operation record
    std::string name;  // "timestamp", "in.credential"
    std::string attr;  // Python attribute name: "timestamp", "in_credential"
    std::string param; // operation parameter name: "credential"
    std::string doc;
    std::string tag;                  // source location tag of this site
    std::string tag_item;             // ... of its list items
    std::string array_name;           // "ARRAY: object->data"
    std::string item_what;            // "PyList_GET_ITEM(value, data_cntr_1)"
    std::string value_name = "value"; // what type errors call the value: "value", "py_credential"
};

// Source location tags name the generated source of a module and one site in it.
std::string site_tag(const Type* t, int site);

// The stored value of a switch member, in its full width, masked where the row says so.
int64_t switch_value(const void* rec, const Slot& s);
// How many items an array member holds by its count member.
uint64_t item_count(const void* rec, const Slot& s);
// Capacity of an array allocation in items.
size_t capacity(const void* array, size_t item_size);

template <class T> T& at(void* rec, uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(rec) + offset);
}
template <class T> const T& at(const void* rec, uint32_t offset) {
    return *reinterpret_cast<const T*>(static_cast<const char*>(rec) + offset);
}

uint64_t read_integer(const void* field, Kind k);
void write_integer(void* field, Kind k, uint64_t v);

} // namespace kelta
