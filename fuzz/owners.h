// The ownership rule of unpacked records, checked by walking the rows: every pointer's target
// hangs under the allocation that holds the pointer (the record's owner for the record's own
// members), and a structure pointer's `owner` is its target's allocation.
#pragma once

#include <cstdint>
#include <string>

#include "rows/row.h"

namespace fuzz {

// The first breach of the rule in record `rec` of type `t`, or "" when there is none.
std::string ownership_breach(const kelta::Type* t, const uint8_t* rec, const void* owner);

} // namespace fuzz
