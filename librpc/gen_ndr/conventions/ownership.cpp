#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/conventions/ownership.h"

#include "librpc/gen_ndr/conventions/slot.h"

#include "host/ndr/groups.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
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

// The links of a holder of many records. What is made for the holder hangs in rooms: groups
// of the holder's tree that count their children, so that a room a release leaves with space
// takes the next allocation, and the rooms stay as many as what they hold needs. Its
// references on one target are one node (a counted chunk in a room that holds the reference),
// found in a table by the target, so giving one up frees the node or lowers its count without
// asking talloc where a reference hangs.
class Links {
  public:
    static Links* of(const void* holder) {
        auto& all = registry();
        if (all.empty())
            return nullptr;
        auto it = all.find(holder);
        return it == all.end() ? nullptr : it->second;
    }
    static bool make(TALLOC_CTX* holder);

    // A room with space for one more child, which it counts; null when none could be made.
    void* place() {
        if (!current_ || count(current_) >= kGroupWidth) {
            current_ = nullptr;
            while (!spare_.empty() && !current_) {
                void* room = spare_.back();
                spare_.pop_back();
                if (count(room) < kGroupWidth)
                    current_ = room;
            }
            if (!current_)
                current_ = tree_.add();
            if (!current_)
                return nullptr;
        }
        ++count(current_);
        return current_;
    }
    void placed_more(void* room, size_t more) {
        if (is_room(room))
            count(room) += more;
    }
    // One child of `parent` has gone: a room that now has space is kept to take the next.
    void left(void* parent) {
        if (!is_room(parent) || count(parent) == 0)
            return;
        if (--count(parent) == kGroupWidth - 1 && parent != current_)
            spare_.push_back(parent);
    }

    bool link(const void* target, const char* tag) {
        auto [it, fresh] = nodes_.try_emplace(target, nullptr);
        if (!fresh) {
            ++count(it->second);
            return true;
        }
        void* room = place();
        void* node = room ? _talloc_zero(room, sizeof(size_t), tag) : nullptr;
        if (node && _talloc_reference_loc(node, target, tag)) {
            count(node) = 1;
            it->second = node;
            return true;
        }
        talloc_free(node);
        if (room)
            left(room);
        nodes_.erase(it);
        PyErr_NoMemory();
        return false;
    }
    // Gives up one of the holder's references on `target`; false when it holds none.
    bool drop(const void* target) {
        auto it = nodes_.find(target);
        if (it == nodes_.end())
            return false;
        void* node = it->second;
        if (--count(node) > 0)
            return true;
        nodes_.erase(it);
        void* room = talloc_parent(node);
        talloc_free(node);
        left(room);
        return true;
    }

  private:
    explicit Links(void* holder) : tree_(holder, make_room, nullptr) {}
    static std::unordered_map<const void*, Links*>& registry() {
        static std::unordered_map<const void*, Links*> all;
        return all;
    }
    struct Entry {
        const void* holder;
        Links* links;
    };
    // The table's entry goes with the holder: a chunk under it whose destructor drops it.
    static int forget(Entry* e) {
        registry().erase(e->holder);
        delete e->links;
        return 0;
    }
    static void* make_room(void* parent, void*) { return _talloc_zero(parent, sizeof(size_t), kGroupName); }
    static size_t& count(void* chunk) { return *static_cast<size_t*>(chunk); }
    static bool is_room(const void* p) {
        return p && talloc_get_name(p) == kGroupName && talloc_get_size(p) == sizeof(size_t);
    }

    GroupTree tree_;
    void* current_ = nullptr;       // the room that takes the next child
    std::vector<void*> spare_;      // rooms that a release left with space
    std::unordered_map<const void*, void*> nodes_; // target -> its node
};

bool Links::make(TALLOC_CTX* holder) {
    if (of(holder))
        return true;
    auto* e = static_cast<Entry*>(talloc_named_const(holder, sizeof(Entry), "links of many records"));
    if (!e) {
        PyErr_NoMemory();
        return false;
    }
    e->holder = holder;
    e->links = new (std::nothrow) Links(holder);
    if (!e->links || !registry().emplace(holder, e->links).second) {
        delete e->links;
        talloc_free(e);
        PyErr_NoMemory();
        return false;
    }
    talloc_set_destructor(e, forget);
    return true;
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
    return Links::make(holder);
}

Place::Place(TALLOC_CTX* holder) : holder_(holder), where_(holder) {
    if (Links* links = Links::of(holder)) {
        where_ = links->place();
        if (!where_)
            PyErr_NoMemory();
    }
}

Place::~Place() {
    if (where_ == holder_ || !where_ || kept_ == 1)
        return;
    if (Links* links = Links::of(holder_)) {
        if (kept_)
            links->placed_more(where_, kept_ - 1);
        else
            links->left(where_);
    }
}

bool link_one(TALLOC_CTX* holder, const void* target, const char* tag) {
    if (!target || target == holder)
        return true;
    if (refused_cycle(holder, target))
        return false;
    if (Links* links = Links::of(holder))
        return links->link(target, tag);
    if (_talloc_reference_loc(holder, target, tag))
        return true;
    PyErr_NoMemory();
    return false;
}

// The holder's link is found without a search: a node of its own, or else its parentage when
// nothing else references the target. Only a target that others reference too asks talloc,
// whose parent then lies among few siblings: the holder's own short list, or a group.
void release(TALLOC_CTX* holder, const void* target) {
    if (!target || target == holder)
        return;
    Links* links = Links::of(holder);
    if (links && links->drop(target))
        return;
    void* t = const_cast<void*>(target);
    if (talloc_reference_count(t) == 0) {
        void* parent = links ? talloc_parent(t) : nullptr;
        talloc_free(t);
        if (links)
            links->left(parent);
        return;
    }
    if (talloc_unlink(holder, t) == 0)
        return;
    void* parent = talloc_parent(t);
    if (group_of(holder, parent) && talloc_unlink(parent, t) == 0 && links)
        links->left(parent);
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

// Collects the direct children of the allocation walked from (depth 0), leaving out the
// targets of its references.
void note_child(const void* ptr, int depth, int, int is_ref, void* children) {
    if (depth == 1 && !is_ref)
        static_cast<std::vector<const void*>*>(children)->push_back(ptr);
}
} // namespace

bool link_targets(TALLOC_CTX* holder, const void* src, const Type* t, const char* tag) {
    return link_each(holder, src, t, [&](const void* target) { return link_one(holder, target, tag); });
}

bool take_targets(TALLOC_CTX* holder, void* src, const Type* t, const char* tag) {
    // Found from the record's side: a part held elsewhere may have thousands of siblings.
    std::vector<const void*> owned;
    talloc_report_depth_cb(src, 0, 1, note_child, &owned);
    auto take = [&](const void* target) {
        if (!target || target == holder)
            return true;
        if (std::find(owned.begin(), owned.end(), target) == owned.end())
            return link_one(holder, target, tag);
        if (refused_cycle(holder, target))
            return false;
        auto* part = const_cast<void*>(target);
        Place where(holder);
        if (!where.get())
            return false;
        if (talloc_reparent(src, where.get(), part)) {
            if (_talloc_reference_loc(src, part, tag)) {
                where.keep();
                return true;
            }
            talloc_reparent(where.get(), src, part);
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
