// The wire plan of a structure: what its rows say about its wire form, worked out once per
// type and word size instead of at every visit, for packing and unpacking alike. The numbers
// that lie next to each other (with those of embedded records made of numbers alone) form
// runs, read or written under one bounds check; the other members keep the general path,
// with their own forms already found; the second phase visits only the members that have
// something in it.
#pragma once

#include <memory>
#include <vector>

#include "host/ndr/walk.h"

namespace kelta::ndr {

// One number of a run, or a byte array copied as it stands (store 0), or only an alignment
// (size 0).
struct Field {
    uint32_t at;   // offset in the record
    uint32_t size; // bytes on the wire
    uint8_t align; // alignment on the wire
    uint8_t store; // bytes in the record: 1, 2, 4 or 8; 0 for bytes copied
};

struct Step {
    bool run;
    uint16_t first, last;   // the rows the step reads, [first, last)
    uint32_t field, fields; // a run: its entries of Plan::fields
    uint32_t worst;         // a run: the most bytes it takes, padding included, wherever it starts
    const MemberForm* form; // a single row: its own form, if any
    const struct Plan* sub; // a single embedded record of a type with a kept plan: that plan
};

// A structure's plan; a union's holds only its fewest bytes and the wire form of its level.
struct Plan {
    const WireForm* form = nullptr;     // the type's own form, if it has one that reads or writes it
    const Member* conformant = nullptr; // the row whose count goes before the structure
    unsigned align = 1;                 // a structure's alignment; a union's, that of its arms
    uint32_t min_wire = 1;              // the fewest bytes its scalars take
    bool pad = true;
    // A union's level before its arm: its bytes (0: none is sent) and the alignment it takes,
    // in NDR64 at least that of the arms that follow it.
    unsigned level_size = 0, level_align = 1;
    // Levels of embedded records whose numbers a run reads in place: a visit this close to
    // the depth limit takes the rows one by one, so that the limit refuses what it did.
    uint32_t nest = 0;
    std::vector<Field> fields;
    std::vector<Step> scalars, buffers;

    // Whether the second phase reads nothing of it.
    bool scalars_only() const { return !form && buffers.empty(); }
};

// The plan of structure or union t in NDR or NDR64 once made, else null.
inline const Plan* kept_plan(const Type* t, bool n64) {
    return t->cache ? static_cast<const Plan*>(t->cache->wire_plan[n64].load(std::memory_order_acquire))
                    : nullptr;
}
// plan_of where no plan is kept yet: makes it, and keeps it if the type has a cache.
const Plan* keep_plan(const Type* t, bool n64, std::unique_ptr<Plan>& scratch);
// The plan of structure or union t, made on first use and kept for the type's life. A type without a
// cache keeps none: `scratch` then holds one made for this visit.
inline const Plan* plan_of(const Type* t, bool n64, std::unique_ptr<Plan>& scratch) {
    const Plan* kept = kept_plan(t, n64);
    return kept ? kept : keep_plan(t, n64, scratch);
}

} // namespace kelta::ndr
