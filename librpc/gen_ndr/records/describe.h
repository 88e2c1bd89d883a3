// How a record is described: the macros that turn a record's members into its rows and its
// description. Only the records' own .cpp files include it, so `M` and `OFF` mean nothing
// elsewhere. The vocabulary of rows lives in rows/row.h; a row that names a member the
// struct lacks does not compile.
#pragma once

#include "librpc/gen_ndr/records/record.h"

#include <utility>

namespace kelta {

// ---- every member has one row ---------------------------------------------------------

// Stands for a value of any member's type; named only in unevaluated checks.
struct any_member {
    template <class T> operator T() const;
};
template <size_t> using any_member_at = any_member;

template <class T, size_t... I> constexpr bool takes_initialisers(std::index_sequence<I...>) {
    return requires {
        T{{any_member_at<I>{}}...};
    };
}

// The number of members of aggregate T: the most initialisers `T{...}` takes. Each is
// braced, so that an array or an embedded record takes exactly one. (A member that is an
// empty structure takes none and would stop the count short, failing the check below
// rather than passing it: no record holds one, and an operation's two parts, which may be
// empty, are counted one at a time.)
template <class T, size_t N = 0> constexpr size_t member_count() {
    if constexpr (takes_initialisers<T>(std::make_index_sequence<N + 1>()))
        return member_count<T, N + 1>();
    else
        return N;
}

// The members of record T that have rows: all of a structure's, all of a union's but its
// `arm`, and the parameters of an operation, that is the members of its `in` and `out` parts
// (an operation of no input has no `in`). A member beside an operation's parts has no row
// that could name it, so it makes the count one no table matches.
template <class T, Shape S> constexpr size_t members_with_rows() {
    if constexpr (S == Shape::operation) {
        size_t parts = 0, n = 0;
        if constexpr (requires { T::in; }) {
            parts++;
            n += member_count<decltype(T::in)>();
        }
        if constexpr (requires { T::out; }) {
            parts++;
            n += member_count<decltype(T::out)>();
        }
        return member_count<T>() == parts ? n : SIZE_MAX;
    } else {
        return member_count<T>() - (S == Shape::union_ ? 1 : 0);
    }
}

// Whether no two rows name one member and, where `ordered`, the rows follow the members'
// definition order, as the wire form of structures and unions does. An operation's rows
// follow its parameters' order instead, in which input and output members interleave.
template <size_t N> constexpr bool rows_apart(const std::array<Member, N>& rows, bool ordered) {
    for (size_t i = 0; i < N; i++)
        for (size_t j = i + 1; j < N; j++)
            if (rows[j].offset == rows[i].offset || (ordered && rows[j].offset < rows[i].offset))
                return false;
    return true;
}

// With as many rows as members and no member named twice, every member has exactly one row:
// a member added without its row, or a row left behind, fails to compile.
#define KELTA_EVERY_MEMBER_HAS_A_ROW(T, shape)                                                               \
    static_assert(T##_rows.size() == ::kelta::members_with_rows<T, shape>(),                                 \
                  "every member of " #T " has a row: the rows and the members differ in number");            \
    static_assert(::kelta::rows_apart(T##_rows, shape != ::kelta::Shape::operation),                         \
                  #T " has two rows for one member, or rows out of the members' order")

// Inside KELTA_ROWS(Rec, ...): M(member) or M(member, "base type"), and OFF(member).
#define KELTA_ROWS(Rec, ...)                                                                                 \
    [] {                                                                                                     \
        using R = Rec;                                                                                       \
        return ::kelta::finished(std::array{__VA_ARGS__});                                                   \
    }()
#define M(f, ...) ::kelta::row<decltype(R::f)>(#f, uint32_t(offsetof(R, f)) __VA_OPT__(, ) __VA_ARGS__)
#define OFF(f) uint32_t(offsetof(R, f))

// Defines the description of T from its rows `T##_rows` (a KELTA_ROWS table), and the cache the
// layers keep beside it.
#define KELTA_STRUCT(T, py_name, flags)                                                                      \
    KELTA_EVERY_MEMBER_HAS_A_ROW(T, ::kelta::Shape::structure);                                              \
    static constinit ::kelta::TypeCache T##_cache{};                                                         \
    static constexpr const ::kelta::WireForm* T##_wire = ::kelta::form_for(static_cast<T*>(nullptr));        \
    constinit const ::kelta::Type T##_desc {                                                                 \
#T, py_name, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::structure, flags, nullptr, \
            0, 0, T##_wire, &T##_cache                                                                       \
    }
#define KELTA_UNION(T, py_name, flags, levels)                                                               \
    KELTA_EVERY_MEMBER_HAS_A_ROW(T, ::kelta::Shape::union_);                                                 \
    static constinit ::kelta::TypeCache T##_cache{};                                                         \
    static constexpr const ::kelta::WireForm* T##_wire = ::kelta::form_for(static_cast<T*>(nullptr));        \
    constinit const ::kelta::Type T##_desc {                                                                 \
#T, py_name, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::union_, flags, levels,     \
            uint16_t(std::size(levels)), 0, T##_wire, &T##_cache                                             \
    }
#define KELTA_OPERATION(T, py_name)                                                                          \
    KELTA_EVERY_MEMBER_HAS_A_ROW(T, ::kelta::Shape::operation);                                              \
    static_assert(::kelta::parameter_count(T##_rows) <= ::kelta::kMaxParameters,                             \
                  #T " takes more parameters than a client call packs");                                     \
    static constinit ::kelta::TypeCache T##_cache{};                                                         \
    static constexpr const ::kelta::WireForm* T##_wire = ::kelta::form_for(static_cast<T*>(nullptr));        \
    constinit const ::kelta::Type T##_desc {                                                                 \
#T, py_name, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::operation, 0, nullptr, 0,  \
            opnum_of(static_cast <T*>(nullptr)), T##_wire, &T##_cache                                        \
    }

} // namespace kelta
