// Who keeps what alive. The one invariant: every pointer in a record is backed by a talloc
// link from the allocation that holds the pointer to the allocation that holds its target.
// A wrapper's context is always the allocation that holds its record.
#pragma once

#include "librpc/gen_ndr/records/describe.h"

#include <talloc.h>

namespace kelta {

// Takes talloc references from `holder` on targets, hung under small holder contexts so
// that no allocation gets more than a few dozen reference children: talloc finds a chunk's
// parent by walking its siblings, and a flat list of many references makes that quadratic.
class Linker {
  public:
    Linker(TALLOC_CTX* holder, const char* tag) : holder_(holder), tag_(tag) {}
    // A link to `target` (the start of an allocation). Nothing to do for null or for the
    // holder itself. False on allocation failure.
    bool link(const void* target);
    // Links everything that the record `src` of type `t` points to: what a copy of it by
    // value will point to. The copy then needs no link to the record it came from.
    bool link_targets(const void* src, const Type* t);

  private:
    TALLOC_CTX* holder_;
    const char* tag_;
    TALLOC_CTX* group_ = nullptr;
    int in_group_ = 0;
};

// Copies the record `src` by value into `dst` (which lies in `holder`), first linking what
// it points to. `dst` may equal `src`. False (nothing copied) on allocation failure.
bool copy_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag);

// A link from `holder` itself to `target`, for a pointer that a later write replaces and
// so releases again. Nothing to do for null or for the holder itself.
bool link_one(TALLOC_CTX* holder, const void* target, const char* tag);
// Gives up `holder`'s link to `target`: frees it when `holder` was its only owner.
void release(TALLOC_CTX* holder, const void* target);

} // namespace kelta
