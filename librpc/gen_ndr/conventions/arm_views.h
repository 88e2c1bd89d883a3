// Views into union arms held in place. A union holds the arm its latest write gave it, but a
// write through a view lands in an arm's slot without passing the union. So while views of an
// arm live, the arm's slot is watched: a write through any view whose record lies in a watched
// slot, and that leaves the slot holding something, makes that arm the one its union holds and
// gives up the other arms, as an assignment of the arm would.
//
// Every view that lies in a watched slot keeps a share of the watch, hung under its own talloc
// context: it keeps the union's memory alive, so while a watch stands its slot is the union's.
// A pointer aimed into a watched slot gives views of it whenever it is read, so it pins the
// watch for as long as the union's memory lives, in a chunk hung under that memory. Views are
// made and written only under the interpreter lock.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "rows/row.h"

namespace kelta {

// The number of watched slots; zero while no view of an arm held in place lives, when a write
// or a new view costs this one test and nothing more.
inline size_t watched_arms = 0;

// A new view of type `py` over arm `slot` of the union record `urec` of union `u`, which lies
// in the allocation `holder`; the arm's slot is watched while the view, or a view made inside
// it, lives. Null with the exception set.
PyObject* arm_view(PyTypeObject* py, const Type* u, TALLOC_CTX* holder, void* urec, int slot);

// The slow paths of the three below.
PyObject* share_watches(PyObject* view);
void note_write(PyObject* view);
void pin_watches(const void* target);

// `view`, just made (or null), sharing the watch of every watched slot its record lies in,
// so that a view made inside an arm's view watches it too. Null (the view released) when
// memory ran out.
inline PyObject* watched_view(PyObject* view) {
    return watched_arms && view ? share_watches(view) : view;
}

// After a write through `view`, whether or not it succeeded (a failed write may have stored a
// part): each watched slot its record lies in that holds something now is the arm its union
// holds, and the union's other arms are given up.
inline void written_through(PyObject* view) {
    if (watched_arms)
        note_write(view);
}

// After a structure pointer is aimed at `target`, which lies in the allocation `owner`: each
// watched slot `target` lies in stays watched while its union's memory lives. A record that
// starts its allocation lies in no union's arm, so it pins nothing. A pin that finds no memory
// leaves the arm to the rule for a slot that no watch saw filled (rows/reading.h).
inline void aimed_at(const void* target, const void* owner) {
    if (watched_arms && target != owner)
        pin_watches(target);
}

} // namespace kelta
