#include "librpc/gen_ndr/conventions/arm_views.h"

#include "librpc/gen_ndr/conventions/ownership.h"
#include "rows/reading.h"

#include <cstring>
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

// Few watches stand at once (one for each arm that live views or pointers reach), so a list
// serves.
std::vector<Watch>& watches() {
    static std::vector<Watch> list;
    return list;
}

// A view's share of one watch, or its pin, named by the arm it watches.
struct Share {
    const void* urec;
    int slot;
};

// The watch of arm `slot` of `urec`, or null.
Watch* watch_of(const void* urec, int slot) {
    for (Watch& w : watches())
        if (w.urec == urec && w.slot == slot)
            return &w;
    return nullptr;
}

// Ends the watch `w` once nothing holds it.
void end_unheld(Watch* w) {
    if (!w || w->holds)
        return;
    auto& list = watches();
    list.erase(list.begin() + (w - list.data()));
    watched_arms = list.size();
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
    auto* s = static_cast<Share*>(talloc_named_const(ctx, sizeof(Share), "arm watch"));
    if (!s)
        return false;
    *s = {w.urec, w.slot};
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
    if (!watch_of(urec, slot)) {
        watches().push_back({begin, begin + storage_size(u->members[slot]), u, urec, slot, holder, 0, false});
        watched_arms = watches().size();
    }
    // Shares the arm's watch, and those of the arms that the union itself lies in.
    PyObject* shared = share_watches(view);
    if (!shared)
        end_unheld(watch_of(urec, slot));
    return shared;
}

PyObject* share_watches(PyObject* view) {
    const void* rec = ptr_of(view);
    for (Watch& w : watches()) {
        if (w.covers(rec) && !share(view, w)) {
            Py_DECREF(view);
            return PyErr_NoMemory();
        }
    }
    return view;
}

void note_write(const void* rec) {
    // Giving up an arm may free a record whose own pinned watch then ends, so the watches
    // to act on are copied out first.
    std::vector<Watch> filled;
    for (const Watch& w : watches())
        if (w.covers(rec) && arm_filled(w.u, w.urec, w.slot))
            filled.push_back(w);
    for (const Watch& w : filled)
        hold_alone(w);
}

void pin_watches(const void* target) {
    for (Watch& w : watches())
        if (w.covers(target) && !w.pinned && hold(w.holder, w, drop_pin))
            w.pinned = true;
}

} // namespace kelta
