#include "fuzz/targets.h"

#include <cstring>

#include "host/ndr/walk.h"
#include "librpc/gen_ndr/dorvex/types.h"
#include "librpc/gen_ndr/netlogon/types.h"

using kelta::Kind;
using kelta::Member;
using kelta::Shape;
using kelta::Type;

namespace fuzz {
namespace {

#define FUZZ_TYPE(T) &T##_desc,
const Type* const kTypes[] = {NETLOGON_DATA_TYPES(FUZZ_TYPE) NETLOGON_OPERATIONS(FUZZ_TYPE)
                                  DORVEX_DATA_TYPES(FUZZ_TYPE) DORVEX_OPERATIONS(FUZZ_TYPE)};
#undef FUZZ_TYPE

static_assert(std::size(kTypes) <= 256, "one selector byte no longer names every type");

} // namespace

std::span<const Type* const> all_types() {
    return kTypes;
}

bool fuzzable(const Type* t) {
    return t->shape == Shape::operation || (t->shape == Shape::structure && (t->flags & kelta::T_PUBLIC));
}

uint32_t encoding_flags(uint8_t selector) {
    uint32_t f = 0;
    if (selector & 1)
        f |= LIBNDR_FLAG_NDR64;
    if (selector & 2)
        f |= LIBNDR_FLAG_BIGENDIAN;
    return f;
}

const char* encoding_name(uint8_t selector) {
    static const char* const names[] = {"ndr", "ndr64", "bigendian", "bigendian-ndr64"};
    return names[selector & SEL_ENCODING];
}

std::vector<const Member*> drivers(const Type* op) {
    std::vector<const Member*> out;
    if (op->shape != Shape::operation)
        return out;
    auto wanted = [&](int32_t offset) {
        const Member* r = kelta::integer_row(op, offset);
        return r && (r->flags & kelta::F_IN) && !(r->flags & kelta::F_OUT) ? r : nullptr;
    };
    for (uint16_t i = 0; i < op->count; i++) {
        const Member& r = op->members[i];
        if (!(r.flags & kelta::F_IN) || (r.flags & kelta::F_OUT))
            continue;
        for (uint16_t j = 0; j < op->count; j++) {
            const Member& m = op->members[j];
            if ((m.flags & kelta::F_OUT) && (wanted(m.sw) == &r || wanted(m.count) == &r)) {
                out.push_back(&r);
                break;
            }
        }
    }
    return out;
}

bool set_driver(void* owner, uint8_t* rec, const Member& m, uint64_t v) {
    if (m.kind == Kind::intref) {
        void* cell = talloc_zero_size(owner, m.extent ? m.extent : 8);
        if (!cell)
            return false;
        kelta::store_int(m.item, cell, v);
        std::memcpy(rec + m.offset, &cell, sizeof cell);
        return true;
    }
    kelta::store_int(m.kind, rec + m.offset, v);
    return true;
}

} // namespace fuzz
