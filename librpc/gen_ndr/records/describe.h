// How a record is described: the macros that turn a record's members into its rows and its
// description. The vocabulary of rows lives in rows/row.h; a row that names a member the
// struct lacks does not compile.
#pragma once

#include "rows/row.h"

namespace kelta {

// Marks a C++ struct as a union record: `uint32_t arm` first, then one slot per
// distinct arm. `arm` is 0 when nothing was stored (zero-filled), else slot index + 1.
#define KELTA_UNION_RECORD using kelta_union = void

// Inside KELTA_ROWS(Rec, ...): M(member, "base type") and OFF(member).
#define KELTA_ROWS(Rec, ...)                                                                                 \
    [] {                                                                                                     \
        using R = Rec;                                                                                       \
        return std::array{__VA_ARGS__};                                                                      \
    }()
#define M(f, base) ::kelta::row<decltype(R::f)>(#f, base, uint32_t(offsetof(R, f)))
#define OFF(f) uint32_t(offsetof(R, f))

// Declares the description of record T (defined once, in the topic's .cpp).
#define KELTA_DESCRIBED(T)                                                                                   \
    extern const ::kelta::Type T##_desc;                                                                     \
    constexpr const ::kelta::Type* describe(T*) {                                                            \
        return &T##_desc;                                                                                    \
    }

// Declares that record T has a wire form of its own, `T##_form`, defined beside its rows.
#define KELTA_WIRE_FORM(T)                                                                                   \
    extern const ::kelta::WireForm T##_form;                                                                 \
    constexpr const ::kelta::WireForm* record_form(T*) {                                                     \
        return &T##_form;                                                                                    \
    }

// Defines the description of T from its rows `T##_rows` (a KELTA_ROWS table), and the cache the
// layers keep beside it.
#define KELTA_STRUCT(T, py_name, flags)                                                                      \
    static constinit ::kelta::TypeCache T##_cache{};                                                         \
    static constexpr const ::kelta::WireForm* T##_wire = ::kelta::form_for(static_cast<T*>(nullptr));        \
    constinit const ::kelta::Type T##_desc {                                                                 \
#T, py_name, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::structure, flags, nullptr, \
            0, 0, T##_wire, &T##_cache                                                                       \
    }
#define KELTA_UNION(T, py_name, flags, levels)                                                               \
    static constinit ::kelta::TypeCache T##_cache{};                                                         \
    static constexpr const ::kelta::WireForm* T##_wire = ::kelta::form_for(static_cast<T*>(nullptr));        \
    constinit const ::kelta::Type T##_desc {                                                                 \
#T, py_name, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::union_, flags, levels,     \
            uint16_t(std::size(levels)), 0, T##_wire, &T##_cache                                             \
    }
#define KELTA_OPERATION(T, py_name, opnum)                                                                   \
    static_assert(::kelta::parameter_count(T##_rows) <= ::kelta::kMaxParameters,                             \
                  #T " takes more parameters than a client call packs");                                     \
    static constinit ::kelta::TypeCache T##_cache{};                                                         \
    static constexpr const ::kelta::WireForm* T##_wire = ::kelta::form_for(static_cast<T*>(nullptr));        \
    constinit const ::kelta::Type T##_desc {                                                                 \
#T, py_name, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::operation, 0, nullptr, 0,  \
            opnum, T##_wire, &T##_cache                                                                      \
    }

} // namespace kelta
