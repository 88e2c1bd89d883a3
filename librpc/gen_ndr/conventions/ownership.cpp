#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/conventions/ownership.h"

#include "librpc/gen_ndr/conventions/slot.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace kelta {

namespace {
constexpr int kGroupWidth = 32;

// A search from one allocation through all it keeps alive: its children, what their
// references aim at, their children, and so on; each allocation a reference aims at is
// searched once.
struct Reach {
    const std::vector<const void*>& wanted; // found when a reference aims at one of these
    std::unordered_set<const void*> seen;
    std::vector<const void*> todo;
    bool found = false;
};

void note_reference(const void* ptr, int, int, int is_ref, void* data) {
    auto* r = static_cast<Reach*>(data);
    if (!is_ref || r->found)
        return;
    if (std::find(r->wanted.begin(), r->wanted.end(), ptr) != r->wanted.end())
        r->found = true;
    else if (r->seen.insert(ptr).second)
        r->todo.push_back(ptr);
}

// A link from `holder` to `target` must not close a loop of allocations that keep each other
// alive, for talloc would free none of them once nothing else holds them. It does when
// `target` is `holder` or an ancestor of it, or when what `target` keeps alive references
// `holder` or an ancestor (two records that point into each other). Such a write is refused.
// Only a referenced ancestor can be reached through a reference, so the search, which walks
// all that `target` keeps alive, is made only when there is one.
bool refused_cycle(const void* holder, const void* target) {
    std::vector<const void*> referenced;
    for (const void* up = holder; up; up = talloc_parent(up)) {
        if (up == target) {
            PyErr_SetString(PyExc_ValueError, "a record cannot point to what it lies in");
            return true;
        }
        if (talloc_reference_count(up) > 0)
            referenced.push_back(up);
    }
    if (referenced.empty())
        return false;
    Reach reach{referenced, {}, {}};
    for (const void* next = target; next && !reach.found;) {
        talloc_report_depth_cb(next, 0, -1, note_reference, &reach);
        next = reach.todo.empty() ? nullptr : reach.todo.back();
        if (next)
            reach.todo.pop_back();
    }
    if (reach.found)
        PyErr_SetString(PyExc_ValueError, "a record cannot point to what points back into it");
    return reach.found;
}
} // namespace

bool Linker::link(const void* target) {
    if (!target || target == holder_)
        return true;
    if (refused_cycle(holder_, target))
        return false;
    TALLOC_CTX* group = room(0);
    if (group && _talloc_reference_loc(group, target, tag_))
        return true;
    PyErr_NoMemory();
    return false;
}

// A group at `level` with room for one more child, counting that child. The top level's
// groups hang under the holder until it has kGroupWidth of them; then a level above starts.
TALLOC_CTX* Linker::room(size_t level) {
    if (level == levels_.size())
        levels_.emplace_back();
    if (!levels_[level].group || levels_[level].children == kGroupWidth) {
        TALLOC_CTX* parent;
        if (level + 1 == levels_.size() && levels_[level].under_holder < kGroupWidth) {
            parent = holder_;
            ++levels_[level].under_holder;
        } else {
            parent = room(level + 1);
        }
        TALLOC_CTX* group = parent ? talloc_named_const(parent, 0, "links") : nullptr;
        if (!group)
            return nullptr;
        levels_[level].group = group;
        levels_[level].children = 0;
    }
    ++levels_[level].children;
    return levels_[level].group;
}

namespace {

// Calls `fn` on every allocation that the record `rec` of type `t` points to itself (not
// what those point to in turn): what a copy by value links, and what a rewrite gives up.
// `side` (F_IN or F_OUT), when set, keeps to that side's members of an operation record.
// Every arm of a union is visited: each has a slot of its own, and a slot that a write through
// a view filled points where that write aimed it, whichever arm the union is marked with.
// Stops at the first `fn` that returns false.
template <class Fn> bool each_target(const void* rec, const Type* t, Fn& fn, uint16_t side = 0) {
    for (uint16_t i = 0; i < t->count; ++i) {
        const Member& m = t->members[i];
        if (side && !(m.flags & side))
            continue;
        const void* f = static_cast<const char*>(rec) + m.offset;
        bool ok = true;
        switch (m.kind) {
        case Kind::text:
            ok = fn(*static_cast<const char* const*>(f));
            break;
        case Kind::pointer:
            ok = fn(static_cast<const Ptr<void>*>(f)->owner);
            break;
        case Kind::array:
            ok = fn(static_cast<const Array<void>*>(f)->p);
            break;
        case Kind::blob:
            ok = fn(static_cast<const DATA_BLOB*>(f)->data);
            break;
        case Kind::intref:
        case Kind::unionref:
        case Kind::textcell:
        case Kind::ptrcell:
            ok = fn(*static_cast<const void* const*>(f));
            break;
        case Kind::embedded:
        case Kind::union_:
            ok = each_target(f, m.type, fn);
            break;
        case Kind::fixed:
            for (uint32_t j = 0; ok && m.type && j < m.extent; ++j)
                ok = each_target(static_cast<const char*>(f) + j * m.size, m.type, fn);
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool Linker::link_targets(const void* src, const Type* t) {
    auto one = [this](const void* target) { return link(target); };
    return each_target(src, t, one);
}

namespace {
// Collects the direct children of the allocation walked from (depth 0), leaving out the
// targets of its references.
void note_child(const void* ptr, int depth, int, int is_ref, void* children) {
    if (depth == 1 && !is_ref)
        static_cast<std::vector<const void*>*>(children)->push_back(ptr);
}
} // namespace

bool Linker::take_targets(void* src, const Type* t) {
    // Found from the record's side: a part held elsewhere may have thousands of siblings,
    // all walked past to find its parent.
    owned_.clear();
    talloc_report_depth_cb(src, 0, 1, note_child, &owned_);
    auto one = [this, src](const void* target) { return take(src, target); };
    return each_target(src, t, one);
}

bool Linker::take(void* owner, const void* target) {
    if (!target || target == holder_)
        return true;
    if (refused_cycle(holder_, target))
        return false;
    TALLOC_CTX* group = room(0);
    if (!group) {
        PyErr_NoMemory();
        return false;
    }
    auto* part = const_cast<void*>(target);
    bool owned = std::find(owned_.begin(), owned_.end(), target) != owned_.end();
    if (owned && talloc_reparent(owner, group, part)) {
        if (_talloc_reference_loc(owner, part, tag_))
            return true;
        talloc_reparent(group, owner, part);
    } else if (_talloc_reference_loc(group, part, tag_)) {
        return true;
    }
    PyErr_NoMemory();
    return false;
}

Replaced::Replaced(TALLOC_CTX* holder, const void* rec, const Type* t, uint16_t side) : holder_(holder) {
    auto keep = [this](const void* target) {
        if (!target)
            return true;
        if (count_ < kFew)
            few_[count_++] = target;
        else
            more_.push_back(target);
        return true;
    };
    each_target(rec, t, keep, side);
}

void Replaced::release() {
    for (size_t i = 0; i < count_; ++i)
        kelta::release(holder_, few_[i]);
    for (const void* target : more_)
        kelta::release(holder_, target);
    count_ = 0;
    more_.clear();
}

bool replace_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag) {
    Replaced old(holder, dst, t);
    // Direct links, not a Linker's groups: the next rewrite must find them to give them up.
    std::vector<const void*> linked;
    auto one = [&](const void* target) {
        if (!link_one(holder, target, tag))
            return false;
        linked.push_back(target);
        return true;
    };
    if (!each_target(src, t, one)) {
        for (const void* target : linked)
            release(holder, target);
        return false;
    }
    memmove(dst, src, t->size);
    old.release();
    return true;
}

bool copy_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag) {
    Linker links(holder, tag);
    if (!links.link_targets(src, t))
        return false;
    memmove(dst, src, t->size);
    return true;
}

bool link_one(TALLOC_CTX* holder, const void* target, const char* tag) {
    if (!target || target == holder)
        return true;
    if (refused_cycle(holder, target))
        return false;
    if (_talloc_reference_loc(holder, target, tag))
        return true;
    PyErr_NoMemory();
    return false;
}

void release(TALLOC_CTX* holder, const void* target) {
    if (target && target != holder)
        talloc_unlink(holder, const_cast<void*>(target));
}

} // namespace kelta
