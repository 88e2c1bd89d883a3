// The wire layout of described records, worked out from their rows: sizes and alignment of
// every kind in NDR and NDR64.
#include <algorithm>
#include <cstring>

#include "host/ndr/walk.h"

namespace kelta::ndr {

unsigned int_wire(Kind k, uint16_t flags, bool n64) {
    if (flags & F_ENUM_WIRE)
        return n64 ? 4 : 2;
    switch (k) {
    case Kind::u8:
    case Kind::e8:
        return 1;
    case Kind::u16:
        return 2;
    case Kind::e16:
        return n64 ? 4 : 2;
    case Kind::u64:
    case Kind::hyper:
    case Kind::i64:
        return 8;
    case Kind::u3264:
        return n64 ? 8 : 4;
    default:
        return 4;
    }
}

unsigned int_align(Kind k, uint16_t flags, bool n64) {
    if ((k == Kind::u64 || k == Kind::i64) && !(flags & F_ENUM_WIRE))
        return 4;
    return int_wire(k, flags, n64);
}

Member item_row(const Member& m) {
    Member r = m;
    r.kind = m.item;
    r.offset = 0;
    r.count = -1;
    r.extent = 0;
    r.flags = uint16_t(m.flags & (F_UTF8 | F_SID2 | F_SECRET | F_ENUM_WIRE));
    return r;
}

unsigned union_arm_align(const Type* u, bool n64) {
    unsigned a = 1;
    for (uint16_t i = 0; i < u->count; i++)
        a = std::max(a, member_align(u->members[i], n64));
    return a;
}

unsigned union_level_size(const Type* u, bool n64) {
    if (u->flags & T_NO_LEVEL)
        return 0;
    if (u->flags & T_LEVEL16)
        return n64 ? 4 : 2;
    return 4;
}

namespace {

unsigned work_out_align(const Type* t, bool n64) {
    if (const WireForm* f = form_of(t); f && f->align)
        return f->align(n64);
    if (t->shape == Shape::union_)
        return std::max(union_level_size(t, n64), union_arm_align(t, n64));
    unsigned a = 1;
    for (uint16_t i = 0; i < t->count; i++)
        a = std::max(a, member_align(t->members[i], n64));
    return a;
}

} // namespace

unsigned type_align(const Type* t, bool n64) {
    if (!t->cache)
        return work_out_align(t, n64);
    std::atomic<uint8_t>& known = t->cache->wire_align[n64];
    uint8_t a = known.load(std::memory_order_relaxed);
    if (!a) {
        a = uint8_t(work_out_align(t, n64));
        known.store(a, std::memory_order_relaxed);
    }
    return a;
}

bool names_maximum_cached(const Type* t) {
    if (!t->cache)
        return names_maximum(t);
    std::atomic<uint8_t>& known = t->cache->wire_maxima;
    uint8_t v = known.load(std::memory_order_relaxed);
    if (!v) {
        v = names_maximum(t) ? 2 : 1;
        known.store(v, std::memory_order_relaxed);
    }
    return v == 2;
}

unsigned member_align(const Member& m, bool n64) {
    unsigned word = n64 ? 8 : 4;
    if (is_integer_kind(m.kind))
        return int_align(m.kind, m.flags, n64);
    switch (m.kind) {
    case Kind::text:
        if (m.flags & F_INLINE)
            return (m.flags & F_UTF8) ? 1 : 2;
        return word;
    case Kind::embedded:
    case Kind::union_:
        return type_align(m.type, n64);
    case Kind::array:
        if (in_place(m))
            return member_align(item_row(m), n64);
        return word;
    case Kind::fixed:
        return member_align(item_row(m), n64);
    default:
        return word;
    }
}

uint32_t type_min_wire(const Type* t, bool n64) {
    if (const WireForm* f = form_of(t); f && f->min_wire)
        return f->min_wire;
    uint32_t n = 0;
    if (t->shape == Shape::union_) {
        n = union_level_size(t, n64);
    } else {
        for (uint16_t i = 0; i < t->count && n < 0x10000; i++)
            n += member_min_wire(t->members[i], n64);
    }
    return std::max<uint32_t>(n, 1);
}

uint32_t member_min_wire(const Member& m, bool n64) {
    unsigned word = n64 ? 8 : 4;
    if (is_integer_kind(m.kind))
        return int_wire(m.kind, m.flags, n64);
    switch (m.kind) {
    case Kind::text:
        return (m.flags & F_INLINE) ? 1 : word;
    case Kind::embedded:
    case Kind::union_:
        return type_min_wire(m.type, n64);
    case Kind::array:
        return in_place(m) ? 0 : word;
    case Kind::fixed:
        return m.extent * member_min_wire(item_row(m), n64);
    default:
        return word;
    }
}

namespace {

// Index of the row of t whose count goes before the structure, or t->count for none.
uint16_t find_conformant(const Type* t) {
    if (t->shape != Shape::structure)
        return t->count;
    for (uint16_t i = 0; i < t->count; i++)
        if (t->members[i].kind == Kind::array && (t->members[i].flags & F_CONFORMANT))
            return i;
    return t->count;
}

} // namespace

// Asked at every visit of a structure, packing and unpacking: worked out once per type.
const Member* conformant_row(const Type* t) {
    uint16_t i;
    if (!t->cache) {
        i = find_conformant(t);
    } else {
        std::atomic<uint32_t>& known = t->cache->wire_conformant;
        uint32_t v = known.load(std::memory_order_relaxed);
        if (!v) {
            uint32_t found = find_conformant(t);
            v = found < t->count ? found + 2 : 1;
            known.store(v, std::memory_order_relaxed);
        }
        i = v == 1 ? t->count : uint16_t(v - 2);
    }
    return i < t->count ? &t->members[i] : nullptr;
}

} // namespace kelta::ndr
