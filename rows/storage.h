// How a row's value lies in the record: the width and range of each integer kind, loading and
// storing it, the bytes a member takes, and what an array allocation holds. Every layer reads
// and writes record memory through these, so no two can disagree on a width.
#pragma once

#include <talloc.h>

#include <cstring>

#include "rows/row.h"

namespace kelta {

// A value of type T at `p`, which need not be aligned for T.
template <class T> T load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void store(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Bytes an integer kind takes in the record.
constexpr unsigned int_storage(Kind k) {
    switch (k) {
    case Kind::u8:
        return 1;
    case Kind::u16:
        return 2;
    case Kind::u64:
    case Kind::hyper:
    case Kind::i64:
        return 8;
    default:
        return 4;
    }
}

// The largest value the record's storage of kind k holds, read as unsigned.
constexpr uint64_t storage_max(Kind k) {
    unsigned n = int_storage(k);
    return n == 8 ? UINT64_MAX : (uint64_t(1) << (8 * n)) - 1;
}
// Whether v fits in the record's storage of kind k (signed kinds take their unsigned words).
constexpr bool fits_storage(Kind k, uint64_t v) {
    return v <= storage_max(k);
}

// The integer of kind k at `p`, widened to 64 bits: a 32-bit signed value sign-extended.
inline uint64_t load_int(Kind k, const void* p) {
    switch (int_storage(k)) {
    case 1:
        return load<uint8_t>(p);
    case 2:
        return load<uint16_t>(p);
    case 8:
        return load<uint64_t>(p);
    default:
        if (k == Kind::i32)
            return uint64_t(int64_t(load<int32_t>(p)));
        return load<uint32_t>(p);
    }
}

// Stores the low bytes of v that kind k's storage holds.
inline void store_int(Kind k, void* p, uint64_t v) {
    switch (int_storage(k)) {
    case 1:
        store(p, uint8_t(v));
        break;
    case 2:
        store(p, uint16_t(v));
        break;
    case 8:
        store(p, v);
        break;
    default:
        store(p, uint32_t(v));
        break;
    }
}

// Bytes a member takes in its record (an array row's `size` is that of one item).
constexpr size_t storage_size(const Member& m) {
    switch (m.kind) {
    case Kind::array:
        return sizeof(void*);
    case Kind::fixed:
        return size_t(m.extent) * m.size;
    default:
        return m.size;
    }
}

// Items an array allocation holds: an Array is always an allocation of its own, so this is
// its talloc size over the item size, whatever a count member claims.
inline size_t capacity(const void* items, size_t item_size) {
    return items && item_size ? talloc_get_size(items) / item_size : 0;
}

} // namespace kelta
