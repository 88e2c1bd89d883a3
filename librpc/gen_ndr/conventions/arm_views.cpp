#include "librpc/gen_ndr/conventions/arm_views.h"

#include "librpc/gen_ndr/conventions/ownership.h"
#include "rows/reading.h"

#include <algorithm>
#include <cstring>
#include <map>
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

// The watches by where their slots begin. Views of arms of many records (one for each item of
// a long list) may stand at once, so the watches that cover a record are found by its
// address: only a watch that begins at most `widest` bytes before it can cover it.
std::multimap<const uint8_t*, Watch>& watches() {
    static std::multimap<const uint8_t*, Watch> all;
    return all;
}
size_t widest = 0; // the largest slot watched so far

// Calls `fn` on each watch whose slot covers `rec`.
template <class Fn> void each_covering(const void* rec, Fn fn) {
    const auto* p = static_cast<const uint8_t*>(rec);
    auto& all = watches();
    for (auto it = all.upper_bound(p); it != all.begin();) {
        --it;
        if (size_t(p - it->first) >= widest)
            break;
        if (it->second.covers(rec))
            fn(it->second);
    }
}

// A view's share of one watch, or its pin, named by the arm it watches.
struct Share {
    const void* urec;
    int slot;
    const uint8_t* begin;
};

// The watch of arm `slot` of `urec`, which begins at `begin`, or the end of the table.
std::multimap<const uint8_t*, Watch>::iterator watch_of(const void* urec, int slot, const uint8_t* begin) {
    auto [first, last] = watches().equal_range(begin);
    for (auto it = first; it != last; ++it)
        if (it->second.urec == urec && it->second.slot == slot)
            return it;
    return watches().end();
}

// Ends the watch at `it` once nothing holds it.
void end_unheld(std::multimap<const uint8_t*, Watch>::iterator it) {
    if (it == watches().end() || it->second.holds)
        return;
    watches().erase(it);
    watched_arms = watches().size();
}

int drop_share(Share* s) {
    auto it = watch_of(s->urec, s->slot, s->begin);
    if (it != watches().end())
        --it->second.holds;
    end_unheld(it);
    return 0;
}

int drop_pin(Share* s) {
    auto it = watch_of(s->urec, s->slot, s->begin);
    if (it != watches().end()) {
        it->second.pinned = false;
        --it->second.holds;
    }
    end_unheld(it);
    return 0;
}

// A hold on `w` in a new chunk under `ctx`, given up by `drop` when `ctx` goes.
bool hold(TALLOC_CTX* ctx, Watch& w, int (*drop)(Share*)) {
    auto* s = static_cast<Share*>(talloc_named_const(ctx, sizeof(Share), "arm watch"));
    if (!s)
        return false;
    *s = {w.urec, w.slot, w.begin};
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
void hold_alone(const Watch& w) {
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
    if (watch_of(urec, slot, begin) == watches().end()) {
        size_t size = storage_size(u->members[slot]);
        watches().emplace(begin, Watch{begin, begin + size, u, urec, slot, holder, 0, false});
        watched_arms = watches().size();
        widest = std::max(widest, size);
    }
    // Shares the arm's watch, and those of the arms that the union itself lies in.
    PyObject* shared = share_watches(view);
    if (!shared)
        end_unheld(watch_of(urec, slot, begin));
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

void note_write(const void* rec) {
    // Giving up an arm may free a record whose own pinned watch then ends, so the watches
    // to act on are copied out first.
    std::vector<Watch> filled;
    each_covering(rec, [&](const Watch& w) {
        if (arm_filled(w.u, w.urec, w.slot))
            filled.push_back(w);
    });
    for (const Watch& w : filled)
        hold_alone(w);
}

void pin_watches(const void* target) {
    each_covering(target, [](Watch& w) {
        if (!w.pinned && hold(w.holder, w, drop_pin))
            w.pinned = true;
    });
}

} // namespace kelta
