// GUIDs and SIDs are made from and shown as their text (records/texts.h); counted strings
// from a str.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/records/texts.h"

#include <string>

namespace kelta {

// Text constructors, str() and (for GUIDs and SIDs) equality by value. Applied to each type
// object once it is made, before it is readied.
void add_guid_forms(PyTypeObject* guid);
void add_sid_forms(PyTypeObject* sid);
void add_string_forms(PyTypeObject* string); // lsa_String and lsa_StringLarge

} // namespace kelta
