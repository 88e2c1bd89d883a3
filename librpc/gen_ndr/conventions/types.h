// The shape of wrapper, union and operation types: each Python type is made once at module
// start-up from its description, with one attribute a row.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/conventions/slot.h"

#include <unordered_map>

namespace kelta {

// Fills `py` (a zeroed static type object) for description `t`; base and instance size are
// set by module start-up. The slots and attribute table that the type points into are made
// on the first call and kept for the process: a type object filled again, after a start-up
// that failed before readying it, points into the same ones.
void make_type(const Type* t, PyTypeObject* py);

// Which Python type stands for each record in one module: its own types and those it fetched.
using ModuleTypes = std::unordered_map<const Type*, PyTypeObject*>;
// Points each slot of `t` at the Python type of its member's record: the module's, else the
// type that the record's own module made. False with SystemError if there is none.
bool resolve_slots(const Type* t, const ModuleTypes& types);

// The description behind a Python type or any of its subclasses; null if none.
const Type* description_of(PyTypeObject* py);
// The type that the module defining `t` made for it; null before that module is imported.
PyTypeObject* type_made_for(const Type* t);

// The slots of a description, one a row, in row order.
const Slot* slots_of(const Type* t);

// Names of a description's allocations, made once with its type and set as constants, so
// that no allocation formats its name: "struct <name>" ("union <name>" for a union) for its
// records, "talloc_new: <site>" for the scratch context of its methods.
const char* record_name(const Type* t);
const char* scratch_name(const Type* t);

// A new zero-filled record of `t` with no parent, named by record_name.
void* new_record(const Type* t);

} // namespace kelta
