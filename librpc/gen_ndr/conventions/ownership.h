// Who keeps what alive. The one invariant: every pointer in a record is backed by a talloc
// link from the allocation that holds the pointer (its holder) to the allocation that holds
// its target. A wrapper's context is always the allocation that holds its record.
//
// A link is the target's parentage (the target hangs under the holder, or under one of its
// groups), or a reference, held by a node (links.h). A holder of many records (the array of a
// long list) keeps its links apart (`hold_many`): what is made for it hangs in a tree of small
// groups (host/ndr/groups.h), and its references on one target are one counted node, found in
// a table. So a write, a release or a cycle check never walks the siblings of thousands of
// items, nor the references of a target that thousands of records share.
#pragma once

#include "rows/row.h"

#include <talloc.h>

#include <vector>

namespace kelta {

// From now on `holder` holds many records: what is made for it and its links are kept apart,
// until it is freed. False with MemoryError set.
bool hold_many(TALLOC_CTX* holder);

// Where new allocations that `holder` is to own hang: the holder itself, or one of its groups,
// which counts what hangs there. keep(n) says that n allocations were hung there; a place
// that ends unkept gives its count back.
class Place {
  public:
    explicit Place(TALLOC_CTX* holder);
    ~Place();
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    // Null with MemoryError set.
    TALLOC_CTX* get() const { return where_; }
    // Whether the place is a room, which counts what hangs in it.
    bool counts() const { return where_ != holder_; }
    void keep(size_t n = 1) { kept_ += n; }

  private:
    TALLOC_CTX* holder_;
    TALLOC_CTX* where_;
    size_t kept_ = 0;
};

// A link from `holder` to `target` (the start of an allocation), for a pointer that a later
// write replaces and so releases again. Nothing to do for null or for the holder itself. False
// with the Python exception set: out of memory, or ValueError when the link would close a loop
// that could never be freed (`target` is an ancestor of the holder, or keeps alive what
// references the holder or an ancestor).
bool link_one(TALLOC_CTX* holder, const void* target, const char* tag);
// Gives up one link of `holder` to `target`: frees it when `holder` was its only owner.
void release(TALLOC_CTX* holder, const void* target);

// Links from `holder` everything that the record `src` of type `t` points to: what a copy of it
// by value will point to. The copy then needs no link to the record it came from. On failure
// the links taken are given up again.
bool link_targets(TALLOC_CTX* holder, const void* src, const Type* t, const char* tag);
// As link_targets, for a record `src` that is an allocation of its own: what it holds outright
// moves to the holder, and `src` keeps a reference to it instead. Both still hold it, but the
// record can then go without handing its parts over, which costs a walk up the holder's groups
// for each part.
bool take_targets(TALLOC_CTX* holder, void* src, const Type* t, const char* tag);

// Copies the record `src` by value into `dst` (which lies in `holder`), first linking what it
// points to. `dst` may equal `src`. False (nothing copied) with the exception set.
bool copy_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag);

// Writes the record `src` of type `t` (a structure or a union record) over `dst`, which lies in
// `holder`: links what `src` points to, copies, then gives up what `dst` pointed to, so
// rewriting a part of a record again and again cannot grow it. `dst` may equal `src`. False
// (nothing changed) with the exception set.
bool replace_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag);

// How many allocations the record `rec` of type `t` points to itself.
size_t target_count(const void* rec, const Type* t);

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

} // namespace kelta
