// The shape of wrapper, union and operation types: each Python type is made once at module
// start-up from its description, with one attribute a row.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/conventions/slot.h"

namespace kelta {

// Fills `py` (a static, zeroed type object) for description `t`; base and instance size are
// set by module start-up. Attributes, methods and constructor follow the type's shape.
void make_type(const Type* t, PyTypeObject* py);

// The description behind a Python type or any of its subclasses; null if none.
const Type* description_of(PyTypeObject* py);

// The slots of a description, one a row, in row order.
const Slot* slots_of(const Type* t);

// A new zero-filled record of `t` with no parent, named "struct <name>".
void* new_record(const Type* t);

} // namespace kelta
