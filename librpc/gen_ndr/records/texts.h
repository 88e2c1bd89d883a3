// GUIDs and SIDs as text: the one form that printing shows, str() gives and the constructors
// read.
#pragma once

#include <string>

#include "librpc/gen_ndr/records/siblings.h"

namespace kelta {

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in hex; false for anything else.
bool guid_from_text(const char* text, GUID& out);
std::string guid_to_text(const GUID& g);
// "S-<revision>-<authority>(-<sub-authority>)*"; false for anything else.
bool sid_from_text(const char* text, dom_sid& out);
std::string sid_to_text(const dom_sid& s);

} // namespace kelta
