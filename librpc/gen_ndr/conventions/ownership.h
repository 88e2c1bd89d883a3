// Who keeps what alive. The one invariant: every pointer in a record is backed by a talloc
// link from the allocation that holds the pointer to the allocation that holds its target.
// A wrapper's context is always the allocation that holds its record.
#pragma once

#include "rows/row.h"

#include <talloc.h>

#include <vector>

namespace kelta {

// Takes talloc references from `holder` on targets, hung in a tree of small groups so that
// no allocation gets more than a few dozen children: talloc finds a chunk's parent by walking
// its siblings, on every level up, and a flat list of many references makes that quadratic.
class Linker {
  public:
    Linker(TALLOC_CTX* holder, const char* tag) : holder_(holder), tag_(tag) {}
    // A link to `target` (the start of an allocation). Nothing to do for null or for the
    // holder itself. False with the Python exception set: out of memory, or ValueError when
    // the link would close a loop that could never be freed (`target` is an ancestor of the
    // holder, or keeps alive what references the holder or an ancestor).
    bool link(const void* target);
    // Links everything that the record `src` of type `t` points to: what a copy of it by
    // value will point to. The copy then needs no link to the record it came from.
    bool link_targets(const void* src, const Type* t);
    // As link_targets, for a record `src` that is an allocation of its own: what it holds
    // outright moves under the holder, and `src` keeps a reference to it instead. Both still
    // hold it, but the record can then go without handing its parts over to the holder,
    // which costs a walk up the holder's groups for each part.
    bool take_targets(void* src, const Type* t);

  private:
    struct Level {
        TALLOC_CTX* group = nullptr; // the group that takes the next child at this level
        int children = 0;            // how many it has
        int under_holder = 0;        // groups of this level hung straight under the holder
    };
    TALLOC_CTX* room(size_t level);
    bool take(void* owner, const void* target);

    TALLOC_CTX* holder_;
    const char* tag_;
    std::vector<Level> levels_;      // 0: groups of references; 1: groups of those; ...
    std::vector<const void*> owned_; // take_targets: what the record holds outright
};

// Copies the record `src` by value into `dst` (which lies in `holder`), first linking what
// it points to. `dst` may equal `src`. False (nothing copied) with the exception set.
bool copy_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag);

// Writes the record `src` of type `t` (a structure or a union record) over `dst`, which
// lies in `holder`: links what `src` points to from `holder` itself, copies, then gives up
// what `dst` pointed to, so rewriting a part of a record again and again cannot grow it.
// `dst` may equal `src`. False (nothing changed) with the exception set.
bool replace_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag);

// What a record, or a part of it, points to before a rewrite or a new unpack replaces its
// pointers (with `side`, only that side's members of an operation record). release() gives
// each up from `holder` once nothing in the record points to it: freed when `holder` was
// its only owner, kept for the views and copies that still hold it.
class Replaced {
  public:
    Replaced(TALLOC_CTX* holder, const void* rec, const Type* t, uint16_t side = 0);
    void release();

  private:
    TALLOC_CTX* holder_;
    // A record points to a few allocations as a rule: those are kept here, without a heap
    // allocation of their own; the rest in `more_`.
    static constexpr size_t kFew = 8;
    const void* few_[kFew];
    size_t count_ = 0;
    std::vector<const void*> more_;
};

// A link from `holder` itself to `target`, for a pointer that a later write replaces and
// so releases again. Nothing to do for null or for the holder itself. Fails as Linker::link.
bool link_one(TALLOC_CTX* holder, const void* target, const char* tag);
// Gives up `holder`'s link to `target`: frees it when `holder` was its only owner.
void release(TALLOC_CTX* holder, const void* target);

} // namespace kelta
