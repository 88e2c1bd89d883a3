// Operation record types: a new record with its pre-allocated targets, `opnum`, and the NDR
// methods per direction; and the argument packer and result unpacker of client calls.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "rows/row.h"

#include <string>

namespace kelta {

void make_operation_type(const Type* op, PyTypeObject* py);

// Allocates, as children of `ctx`, the zero-filled target of every reference pointer of
// `rec` that does not point to a text. False on allocation failure.
bool preallocate(const Type* op, TALLOC_CTX* ctx, void* rec);

// Client calls: convert the arguments into the input part; turn the output part into the
// call's value (None, one output, or a tuple), or raise its status.
bool pack_arguments(const Type* op, PyObject* args, PyObject* kwargs, void* rec);
PyObject* unpack_results(const Type* op, void* rec);
// "S.op(a, b) -> (x, y)", from the rows.
std::string call_doc(const Type* op, const char* py_op_name);

} // namespace kelta
