// Union types: never instantiated; __import__ reads the arm that a level selects from a union
// record, __export__ makes a new union record from the arm's Python value. Which arm a record
// shows under a level is the row layer's rule (shown_arm in rows/reading.h), which packing and
// printing ask too: reading a record under a level of another arm than it holds is refused
// instead of misreading its bytes.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/conventions/slot.h"

namespace kelta {

// Through the glue, as every user of a union does: the union member of slot `s`.
PyObject* import_union(const Slot& s, TALLOC_CTX* mem_ctx, int64_t level, const void* rec);
void* export_union(const Slot& s, TALLOC_CTX* mem_ctx, int64_t level, PyObject* value);

// Fills the type object of union `u` (methods, constructor that refuses).
void make_union_type(const Type* u, PyTypeObject* py);

} // namespace kelta
