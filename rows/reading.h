// The members a row refers to, and what they say: the count member of an array and the items
// it gives, the switch member of a union and the arm its level selects, the maximum member of
// a varying array. One rule for every layer, so a record means the same when it is packed,
// unpacked, printed or read from Python.
#pragma once

#include "rows/storage.h"

namespace kelta {

// The row at `offset` of type t, of any kind; null when none lies there.
inline const Member* row_at(const Type* t, uint32_t offset) {
    for (uint16_t i = 0; i < t->count; i++)
        if (t->members[i].offset == offset)
            return &t->members[i];
    return nullptr;
}

// The integer row (or, in an operation, integer cell) at `offset` of type t: the only rows a
// count, switch or maximum may name. Null when none lies there.
inline const Member* integer_row(const Type* t, int32_t offset) {
    if (offset < 0)
        return nullptr;
    for (uint16_t i = 0; i < t->count; i++) {
        const Member& r = t->members[i];
        if (int32_t(r.offset) == offset && (is_integer_kind(r.kind) || r.kind == Kind::intref))
            return &r;
    }
    return nullptr;
}

// The value of integer row r of record `rec`; a null integer cell reads as 0.
inline uint64_t integer_value(const Member& r, const uint8_t* rec) {
    if (r.kind == Kind::intref) {
        const void* cell = load<const void*>(rec + r.offset);
        return cell ? load_int(r.item, cell) : 0;
    }
    return load_int(r.kind, rec + r.offset);
}

// The value of the integer row at `offset` of record `rec` of type t; false when none lies
// there. `row`, when given, receives the row.
inline bool member_value(const Type* t, const uint8_t* rec, int32_t offset, uint64_t* v,
                         const Member** row = nullptr) {
    const Member* r = integer_row(t, offset);
    if (row)
        *row = r;
    if (!r)
        return false;
    *v = integer_value(*r, rec);
    return true;
}

// Items array member m of record `rec` holds by its count member `count` and m's count rule.
inline uint64_t items_of(const Member& count, const Member& m, const uint8_t* rec) {
    return items_by(m.rule, integer_value(count, rec));
}
// The same, finding the count member; false when m has none.
inline bool member_count(const Type* t, const uint8_t* rec, const Member& m, uint64_t* n) {
    const Member* count = integer_row(t, m.count);
    if (!count)
        return false;
    *n = items_of(*count, m, rec);
    return true;
}

// The level of union member m of record `rec` by its switch member `sw`, masked where m says so.
inline uint64_t level_of(const Member& sw, const Member& m, const uint8_t* rec) {
    uint64_t v = integer_value(sw, rec);
    return m.mask ? v & m.mask : v;
}
// The same, finding the switch member; false when m has none. `row`, when given, receives it.
inline bool member_level(const Type* t, const uint8_t* rec, const Member& m, uint64_t* level,
                         const Member** row = nullptr) {
    const Member* sw = integer_row(t, m.sw);
    if (row)
        *row = sw;
    if (!sw)
        return false;
    *level = level_of(*sw, m, rec);
    return true;
}

// ---- which arm a union shows ----------------------------------------------------------
//
// A union record keeps each distinct arm in a slot of its own, after a marker word: 0 while
// no write has named an arm, else the arm's slot + 1. Only writes change what a union holds,
// and the latest decides: a value written into the member or unpacked into it sets the marker
// and leaves the other slots zero, and so does a write other than zero through a view of an arm
// held in place (librpc/gen_ndr/conventions/arm_views.h sees it land and gives up the other
// arms). A read changes nothing. An all-zero slot is the zero value of its arm, which is also
// every other arm's, so the arms a record holds are the marked one and every slot that is not
// all zero: a slot filled where no write was seen to land makes the record refuse the other
// arms' levels rather than show their bytes. Packing, unpacking, printing and the Python side
// all ask these routines, so a record means the same to each of them.

inline constexpr int kEmptyArm = -1; // the level selects no arm: nothing is sent or shown
inline constexpr int kNoArm = -2;    // the union has no arm for the level and no default
inline constexpr int kConflict = -3; // the record holds an arm other than the level's

// The slot of union u that `level` selects: >= 0 an arm, kEmptyArm, or kNoArm.
inline int level_slot(const Type* u, int64_t level) {
    int fallback = kNoArm;
    for (uint16_t i = 0; i < u->nlevels; i++) {
        if (u->levels[i].level == level)
            return u->levels[i].slot;
        if (u->levels[i].level == kDefault)
            fallback = u->levels[i].slot;
    }
    return fallback;
}

// The arm the marker of union record `urec` names, or kEmptyArm; and naming one.
inline int marked_arm(const Type* u, const void* urec) {
    auto marker = load<uint32_t>(urec);
    return marker && marker <= u->count ? int(marker) - 1 : kEmptyArm;
}
inline void mark_arm(void* urec, int slot) {
    store<uint32_t>(urec, slot >= 0 ? uint32_t(slot) + 1 : 0);
}

// Whether arm `slot` of union record `urec` holds anything but its zero value. Asked of every
// other arm each time a union is packed, so read a word at a time.
inline bool arm_filled(const Type* u, const void* urec, int slot) {
    const Member& m = u->members[slot];
    const auto* p = static_cast<const uint8_t*>(urec) + m.offset;
    size_t n = storage_size(m), i = 0;
    uint64_t any = 0;
    for (; i + 8 <= n; i += 8)
        any |= load<uint64_t>(p + i);
    for (; i < n; i++)
        any |= p[i];
    return any != 0;
}

// An arm that union record `urec` holds other than `slot`: the marked arm, else a filled slot;
// kEmptyArm when there is none.
inline int other_arm_held(const Type* u, const void* urec, int slot) {
    int marked = marked_arm(u, urec);
    if (marked >= 0 && marked != slot)
        return marked;
    for (int i = 0; i < int(u->count); i++)
        if (i != slot && arm_filled(u, urec, i))
            return i;
    return kEmptyArm;
}

// What union u shows under `level`: the slot of the level's arm, kEmptyArm, kNoArm, or
// kConflict when the record holds another arm (then `held`, when given, receives it). A level
// without an arm shows nothing, whatever the record holds.
inline int shown_arm(const Type* u, int64_t level, const void* urec, int* held = nullptr) {
    int slot = level_slot(u, level);
    if (slot < 0)
        return slot;
    int other = other_arm_held(u, urec, slot);
    if (other < 0)
        return slot;
    if (held)
        *held = other;
    return kConflict;
}

// The one arm union record `urec` holds, as a union with no level beside it shows it:
// kEmptyArm when it holds none, kConflict when it holds more than one.
inline int held_arm(const Type* u, const void* urec) {
    int first = marked_arm(u, urec);
    for (int i = 0; first < 0 && i < int(u->count); i++)
        if (arm_filled(u, urec, i))
            first = i;
    if (first < 0)
        return kEmptyArm;
    return other_arm_held(u, urec, first) >= 0 ? kConflict : first;
}

// Whether an array of t names a maximum member.
inline bool names_maximum(const Type* t) {
    for (uint16_t i = 0; i < t->count; i++)
        if (t->members[i].maximum >= 0)
            return true;
    return false;
}
// The varying array of structure t whose maximum member is integer row m, if any.
inline const Member* varying_of(const Type* t, const Member& m) {
    for (uint16_t i = 0; i < t->count; i++)
        if (t->members[i].maximum == int32_t(m.offset) && t->members[i].kind == Kind::array)
            return &t->members[i];
    return nullptr;
}

} // namespace kelta
