// Python value <-> member value, one routine a kind, shared by attributes, union arms,
// arguments and results so that every message and limit is written once.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "rows/row.h"

namespace kelta {

// Integers: `int` or a subclass, converted as unsigned (or signed) 64-bit, then held to the
// kind's range. False with the exception set.
bool int_from(PyObject* v, Kind k, uint64_t& out);
PyObject* int_to(uint64_t v, Kind k);

// Statuses: written through the interpreter's signed long conversion, held to 32 bits;
// read as (code, text).
bool status_from(PyObject* v, uint32_t& out);
PyObject* status_to(uint32_t code, Kind k);

// Text: str (UTF-8, errors dropped) or bytes, copied into `ctx` up to the first NUL.
// `none_ok`: None gives a null pointer.
bool text_from(PyObject* v, TALLOC_CTX* ctx, bool none_ok, const char*& out);
PyObject* text_to(const char* s);

// A new wrapper of type `py` over `rec`, keeping `ctx` (the allocation that holds rec) alive.
PyObject* wrap(PyTypeObject* py, TALLOC_CTX* ctx, void* rec);

// Byte buffers: bytes only, copied into `ctx` in an allocation called `name`, which talloc
// keeps as it is (it must outlive the buffer).
bool blob_from(PyObject* v, TALLOC_CTX* ctx, const char* name, DATA_BLOB& out);

} // namespace kelta
