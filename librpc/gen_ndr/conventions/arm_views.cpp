#include "librpc/gen_ndr/conventions/arm_views.h"

#include "librpc/gen_ndr/conventions/ownership.h"
#include "rows/reading.h"

#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

namespace kelta {

namespace {

// One watched slot: [begin, end) is arm `slot` of the union record `urec` of union `u`,
// which lies in `holder`. `holds` counts the shares that live views hold, and the pin, if
// `pinned`, that a pointer aimed into the slot set.
struct Watch {
    const uint8_t* begin;
    const uint8_t* end;
    const Type* u;
    void* urec;
    int slot;
    TALLOC_CTX* holder;
    size_t holds;
    bool pinned;

    bool covers(const void* rec) const {
        const auto* p = static_cast<const uint8_t*>(rec);
        return begin <= p && p < end;
    }
};

// The watches, by union record and arm. Views of arms of many records (one for each item of a
// long list) may stand at once, so the watches that cover a record are found by its address:
// memory is cut into blocks of kBlock bytes, and each watch is listed under every block its
// slot touches, so those that cover an address are among the few listed under its block.
struct Arm {
    const void* urec;
    int slot;
    bool operator==(const Arm&) const = default;
};
struct ArmHash {
    size_t operator()(const Arm& a) const { return std::hash<const void*>()(a.urec) ^ size_t(a.slot); }
};
std::unordered_map<Arm, Watch, ArmHash>& watches() {
    static std::unordered_map<Arm, Watch, ArmHash> all;
    return all;
}
constexpr uintptr_t kBlock = 256;
std::unordered_multimap<uintptr_t, Watch*>& by_block() {
    static std::unordered_multimap<uintptr_t, Watch*> index;
    return index;
}
uintptr_t block_of(const void* p) {
    return uintptr_t(p) / kBlock;
}

// Calls `fn` on each watch whose slot covers `rec`.
template <class Fn> void each_covering(const void* rec, Fn fn) {
    auto [first, last] = by_block().equal_range(block_of(rec));
    for (auto it = first; it != last; ++it)
        if (it->second->covers(rec))
            fn(*it->second);
}

// A view's share of one watch, or its pin, named by the arm it watches: all that a write
// through the view needs to make that arm the one its union holds.
struct Share {
    const Type* u;
    void* urec;
    int slot;
    TALLOC_CTX* holder;
};
constexpr char kShareName[] = "arm watch";

Watch* watch_of(const void* urec, int slot) {
    auto it = watches().find(Arm{urec, slot});
    return it == watches().end() ? nullptr : &it->second;
}

void start_watch(const Watch& w) {
    Watch& kept = watches().emplace(Arm{w.urec, w.slot}, w).first->second;
    for (uintptr_t b = block_of(w.begin); b <= block_of(w.end - 1); ++b)
        by_block().emplace(b, &kept);
    watched_arms = watches().size();
}

// Ends the watch `w` once nothing holds it.
void end_unheld(Watch* w) {
    if (!w || w->holds)
        return;
    for (uintptr_t b = block_of(w->begin); b <= block_of(w->end - 1); ++b) {
        auto [first, last] = by_block().equal_range(b);
        for (auto it = first; it != last; ++it)
            if (it->second == w) {
                by_block().erase(it);
                break;
            }
    }
    watches().erase(Arm{w->urec, w->slot});
    watched_arms = watches().size();
}

int drop_share(Share* s) {
    Watch* w = watch_of(s->urec, s->slot);
    if (w)
        --w->holds;
    end_unheld(w);
    return 0;
}

int drop_pin(Share* s) {
    Watch* w = watch_of(s->urec, s->slot);
    if (w) {
        w->pinned = false;
        --w->holds;
    }
    end_unheld(w);
    return 0;
}

// A hold on `w` in a new chunk under `ctx`, given up by `drop` when `ctx` goes.
bool hold(TALLOC_CTX* ctx, Watch& w, int (*drop)(Share*)) {
    auto* s = static_cast<Share*>(talloc_named_const(ctx, sizeof(Share), kShareName));
    if (!s)
        return false;
    *s = {w.u, w.urec, w.slot, w.holder};
    talloc_set_destructor(s, drop);
    ++w.holds;
    return true;
}

// A share of `w` under the view's own context, which goes when the view goes. Where pytalloc's
// layout is not known a view has no context to hang it under, and is not counted.
bool share(PyObject* view, Watch& w) {
    return !talloc_layout_known || hold(reinterpret_cast<TallocObject*>(view)->talloc_ctx, w, drop_share);
}

// The union of `w` holds the watched arm alone: what each other arm points to is given up,
// its slot zeroed, and the marker names the watched arm.
void hold_alone(const Share& w) {
    for (int i = 0; i < int(w.u->count); ++i) {
        if (i == w.slot || !arm_filled(w.u, w.urec, i))
            continue;
        const Member& m = w.u->members[i];
        // A description of that arm alone, for what the ownership layer gives up.
        Type arm = *w.u;
        arm.members = &m;
        arm.count = 1;
        arm.cache = nullptr;
        Replaced old(w.holder, w.urec, &arm);
        memset(static_cast<uint8_t*>(w.urec) + m.offset, 0, storage_size(m));
        old.release();
    }
    mark_arm(w.urec, w.slot);
}

} // namespace

PyObject* arm_view(PyTypeObject* py, const Type* u, TALLOC_CTX* holder, void* urec, int slot) {
    auto* begin = static_cast<uint8_t*>(urec) + u->members[slot].offset;
    PyObject* view = reference_object(py, holder, begin);
    if (!view || !talloc_layout_known)
        return view;
    if (!watch_of(urec, slot))
        start_watch(Watch{begin, begin + storage_size(u->members[slot]), u, urec, slot, holder, 0, false});
    // Shares the arm's watch, and those of the arms that the union itself lies in.
    PyObject* shared = share_watches(view);
    if (!shared)
        end_unheld(watch_of(urec, slot));
    return shared;
}

PyObject* share_watches(PyObject* view) {
    bool shared = true;
    each_covering(ptr_of(view), [&](Watch& w) { shared = shared && share(view, w); });
    if (shared)
        return view;
    Py_DECREF(view);
    return PyErr_NoMemory();
}

namespace {
// The shares among the children of a view's own context.
void note_share(const void* ptr, int depth, int, int is_ref, void* shares) {
    if (depth == 1 && !is_ref && talloc_get_name(ptr) == kShareName)
        static_cast<std::vector<Share>*>(shares)->push_back(*static_cast<const Share*>(ptr));
}
} // namespace

void note_write(PyObject* view) {
    // The view's own shares name the watches it lies in; one made before its slot was watched
    // has none, and the table is asked. Giving up an arm may free a record whose own pinned
    // watch then ends, so the watches to act on are copied out first.
    std::vector<Share> found, filled;
    if (talloc_layout_known)
        talloc_report_depth_cb(reinterpret_cast<TallocObject*>(view)->talloc_ctx, 0, 1, note_share, &found);
    if (found.empty())
        each_covering(ptr_of(view), [&](const Watch& w) {
            found.push_back({w.u, w.urec, w.slot, w.holder});
        });
    for (const Share& w : found)
        if (arm_filled(w.u, w.urec, w.slot))
            filled.push_back(w);
    for (const Share& w : filled)
        hold_alone(w);
}

void pin_watches(const void* target) {
    each_covering(target, [](Watch& w) {
        if (!w.pinned && hold(w.holder, w, drop_pin))
            w.pinned = true;
    });
}

} // namespace kelta
