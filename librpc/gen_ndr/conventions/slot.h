// The runtime view of one row: what an attribute, an argument or an output needs beyond the
// row itself (its resolved count and switch members, its names and its source location tags).
// Slots are made once at module start-up and live for the process.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "rows/reading.h"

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
    int line = 0;                     // the first of the row's lines (see reserve_lines)
    std::string tag;                  // source location tags: the value's type test,
    std::string tag_ref;              // ... its reference, cell or buffer,
    std::string tag_array;            // ... a new array's first name,
    std::string tag_item;             // ... a list item's type test,
    std::string tag_item_ref;         // ... and the array's references on its items
    std::string blob_name;            // a byte buffer's allocation name, "DATA_BLOB: " + tag_ref
    std::string array_name;           // "ARRAY: object->data"
    std::string item_what;            // "PyList_GET_ITEM(value, data_cntr_1)"
    std::string value_name = "value"; // what type errors call the value: "value", "py_credential"
};

// Source location tags name the generated source of a module and one line in it, and no two
// sites share a line. Lines are handed out once, at start-up, as types are made: first the
// type's own sites (TypeSite), then for each row in table order its attribute's sites and,
// in an operation, its argument's.
std::string site_tag(const Type* t, int line);
// The first of `n` lines that no other site has.
int reserve_lines(int n);
// The lines of one attribute's (or argument's) sites, the tags of Slot.
constexpr int kRowSites = 5;
// Fills the tags of `s` from kRowSites lines of `t` starting at `first`.
void set_row_tags(Slot& s, const Type* t, int first);

// The sites of a type that belong to no row.
enum class TypeSite {
    pack_scratch,   // the temporary context of __ndr_pack__
    pack_free,      // its free
    print_free,     // the free of a printed text (of __ndr_print_in__ for operations)
    print_out_free, // ... of __ndr_print_out__
    push_in_free,   // the free of an operation's packing context
    push_out_free,  //
    unread_in,      // the unread-bytes report of an operation part
    unread_out,     //
    pull_in_free,   // the free of an operation's unpacking context
    pull_out_free,  //
    export_free,    // the free of a union record whose export failed
    count
};
// Reserves the type's own lines and, for a union, kArmSites per arm; once per type.
void reserve_type_lines(const Type* t);
const char* type_tag(const Type* t, TypeSite site); // lives for the process
// A union arm's sites in its export.
enum class ArmSite { type_test, reference, cell, count };
const char* arm_tag(const Type* u, int arm, ArmSite site);

// The stored value of a switch member, in its full width, masked where the row says so.
int64_t switch_value(const void* rec, const Slot& s);
// How many items an array member holds by its count member.
uint64_t item_count(const void* rec, const Slot& s);

template <class T> T& at(void* rec, uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(rec) + offset);
}
template <class T> const T& at(const void* rec, uint32_t offset) {
    return *reinterpret_cast<const T*>(static_cast<const char*>(rec) + offset);
}

} // namespace kelta
