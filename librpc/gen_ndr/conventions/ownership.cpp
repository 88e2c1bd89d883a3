#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/conventions/ownership.h"

#include "librpc/gen_ndr/conventions/links.h"
#include "librpc/gen_ndr/conventions/slot.h"

#include "host/ndr/groups.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace kelta {

namespace {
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

// Whether `p` is one of the groups below `holder`.
bool group_of(const void* holder, const void* p) {
    for (; p && talloc_get_name(p) == kGroupName; p = talloc_parent(p))
        if (talloc_parent(p) == holder)
            return true;
    return false;
}

} // namespace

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

bool hold_many(TALLOC_CTX* holder) {
    if (make_rooms(holder))
        return true;
    PyErr_NoMemory();
    return false;
}

Place::Place(TALLOC_CTX* holder) : holder_(holder), where_(holder) {
    if (Rooms* rooms = rooms_of(holder)) {
        where_ = take_room(rooms);
        if (!where_)
            PyErr_NoMemory();
    }
}

Place::~Place() {
    if (!counts() || !where_ || kept_ == 1)
        return;
    if (kept_)
        add_to_room(where_, kept_ - 1);
    else
        leave_room(rooms_of(holder_), where_);
}

bool link_one(TALLOC_CTX* holder, const void* target, const char* tag) {
    if (!target || target == holder)
        return true;
    if (refused_cycle(holder, target))
        return false;
    Rooms* rooms = rooms_of(holder);
    if (count_on_node(rooms, target))
        return true;
    Place where(holder);
    if (!where.get())
        return false;
    if (!new_node(rooms, where.get(), target, tag)) {
        PyErr_NoMemory();
        return false;
    }
    where.keep();
    return true;
}

// The holder's link is found without a search through the target's references: a holder of
// many records looks in its table of nodes first; else the link is the holder's parentage, when
// the target hangs under it or one of its groups, or one of the nodes among its children.
void release(TALLOC_CTX* holder, const void* target) {
    if (!target || target == holder)
        return;
    Rooms* rooms = rooms_of(holder);
    if (rooms && drop_counted_node(rooms, target))
        return;
    void* t = const_cast<void*>(target);
    void* parent = talloc_parent(t);
    // What a holder of many records owns hangs in its groups: the name tells them.
    bool owned =
        parent == holder || (rooms ? talloc_get_name(parent) == kGroupName : group_of(holder, parent));
    if (!owned) {
        drop_node_among(holder, target, parent);
        return;
    }
    // Freed at once when nothing else references it: talloc_unlink would walk to the parent
    // again.
    if (talloc_reference_count(t) == 0 ? talloc_free(t) == 0 : talloc_unlink(parent, t) == 0)
        leave_room(rooms, parent);
}

namespace {
// Takes one link from `holder` to each target of `src` with `one`; on a failure gives up those
// taken and returns false.
template <class One> bool link_each(TALLOC_CTX* holder, const void* src, const Type* t, One one) {
    std::vector<const void*> linked;
    auto each = [&](const void* target) {
        if (!one(target))
            return false;
        linked.push_back(target);
        return true;
    };
    if (each_target(src, t, each))
        return true;
    for (const void* target : linked)
        release(holder, target);
    return false;
}

} // namespace

bool link_targets(TALLOC_CTX* holder, const void* src, const Type* t, const char* tag) {
    return link_each(holder, src, t, [&](const void* target) { return link_one(holder, target, tag); });
}

bool take_targets(TALLOC_CTX* holder, void* src, const Type* t, const char* tag) {
    auto take = [&](const void* target) {
        if (!target || target == holder)
            return true;
        // Held outright: a child of the record, or of one of its nodes, which took it over once
        // whatever else owned it had gone. Found from the part's side: a record of its own has
        // few children, and a node one.
        auto* part = const_cast<void*>(target);
        void* parent = talloc_parent(part);
        void* keeper = parent == src ? src : node_holding(src, parent);
        if (!keeper)
            return link_one(holder, target, tag);
        if (refused_cycle(holder, target))
            return false;
        Place where(holder);
        if (!where.get())
            return false;
        if (talloc_reparent(keeper, where.get(), part)) {
            if (_talloc_reference_loc(keeper, part, tag)) {
                where.keep();
                return true;
            }
            talloc_reparent(where.get(), keeper, part);
        }
        PyErr_NoMemory();
        return false;
    };
    return link_each(holder, src, t, take);
}

size_t target_count(const void* rec, const Type* t) {
    size_t n = 0;
    auto one = [&n](const void* target) {
        n += target != nullptr;
        return true;
    };
    each_target(rec, t, one);
    return n;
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

bool copy_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag) {
    if (!link_targets(holder, src, t, tag))
        return false;
    memmove(dst, src, t->size);
    return true;
}

bool replace_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag) {
    Replaced old(holder, dst, t);
    if (!copy_by_value(holder, dst, src, t, tag))
        return false;
    old.release();
    return true;
}

} // namespace kelta
