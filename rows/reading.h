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

// The slot of union u that `level` selects: >= 0 an arm, -1 the empty arm, -2 none (refused).
inline constexpr int kNoArm = -2;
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
