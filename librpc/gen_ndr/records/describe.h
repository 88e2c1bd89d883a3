// How a record is described: the macros that turn a record's members into its rows and its
// description. Only the records' own .cpp files include it, so `M` and `OFF` mean nothing
// elsewhere. The vocabulary of rows lives in rows/row.h; a row that names a member the
// struct lacks does not compile.
#pragma once

#include "librpc/gen_ndr/records/record.h"

namespace kelta {

// Inside KELTA_ROWS(Rec, ...): M(member, "base type") and OFF(member).
#define KELTA_ROWS(Rec, ...)                                                                                 \
    [] {                                                                                                     \
        using R = Rec;                                                                                       \
        return std::array{__VA_ARGS__};                                                                      \
    }()
#define M(f, base) ::kelta::row<decltype(R::f)>(#f, base, uint32_t(offsetof(R, f)))
#define OFF(f) uint32_t(offsetof(R, f))

// Defines the description of T from its rows `T##_rows` (a KELTA_ROWS table).
#define KELTA_STRUCT(T, py_name, flags)                                                                      \
    constinit ::kelta::Type T##_desc {                                                                       \
#T, py_name, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::structure, flags           \
    }
#define KELTA_UNION(T, py_name, flags, levels)                                                               \
    constinit ::kelta::Type T##_desc {                                                                       \
#T, py_name, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::union_, flags, levels,     \
            uint16_t(std::size(levels))                                                                      \
    }
#define KELTA_OPERATION(T, py_name, opnum)                                                                   \
    static_assert(::kelta::parameter_count(T##_rows) <= ::kelta::kMaxParameters,                             \
                  #T " takes more parameters than a client call packs");                                     \
    constinit ::kelta::Type T##_desc {                                                                       \
#T, py_name, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::operation, 0, nullptr, 0,  \
            opnum                                                                                            \
    }

} // namespace kelta
