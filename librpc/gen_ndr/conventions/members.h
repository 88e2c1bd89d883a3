// Attribute conversion: one getter and one setter for every member of every structure and
// operation record, dispatched by the row's kind. Where structures and operation records
// differ, the difference is a named choice in the one routine (see ListWrite).
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/conventions/slot.h"

namespace kelta {

// getset entry points; the closure is the member's Slot.
PyObject* get_attribute(PyObject* self, void* slot);
int set_attribute(PyObject* self, PyObject* value, void* slot);

// The same on a raw record: `ctx` is the allocation that holds `rec`.
PyObject* get_member(TALLOC_CTX* ctx, void* rec, const Slot& s);
int set_member(TALLOC_CTX* ctx, void* rec, PyObject* value, const Slot& s);

// How a list write treats the array it replaces.
enum class ListWrite {
    release_first, // structure pointer arrays: old array released and None stored before converting
    keep_old,      // counted arrays: the new array is stored at once, the old one stays in the context
    swap_at_end,   // operation records: stored (and the old one released) only when every item converted
    keep_at_end,   // operation lists held in the record: stored when complete, the old one kept
};
ListWrite list_write_of(const Slot& s);

// Converts the Python list `value` into a new zero-filled array of `s`'s item type in `ctx`,
// named `array_name`; `what` names the items in type errors. False with the exception set
// when an item fails: `out` then holds the partly converted array (or null).
bool list_from(TALLOC_CTX* ctx, PyObject* value, const Slot& s, const char* what, const char* array_name,
               void*& out);
// `holder` is the allocation that holds the items: the array itself, or the record for
// arrays held in place.
PyObject* list_to(TALLOC_CTX* holder, void* base, uint64_t n, const Slot& s);

} // namespace kelta
