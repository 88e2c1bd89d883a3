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

// When a list write stores its new array. The array it replaces is given up in every mode
// (its items' views keep it alive).
enum class ListWrite {
    release_first, // structure pointer arrays: old array released and None stored before converting
    store_at_once, // counted arrays: the new array is stored at once, partly converted if an item fails
    swap_at_end,   // operation records and lists held in place: stored only when every item converted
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
