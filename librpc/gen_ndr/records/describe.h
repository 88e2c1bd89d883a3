// How a record is described: the macros that turn a record's members into its rows and its
// description. Only the records' own .cpp files include it, so `M` and `OFF` mean nothing
// elsewhere. The vocabulary of rows lives in rows/row.h; a row that names a member the
// struct lacks does not compile.
#pragma once

#include "librpc/gen_ndr/records/record.h"

#include <algorithm>
#include <string_view>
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

// The name of a row, held by value so that a refusal can carry it into the compiler's message
// as a template argument.
struct RowName {
    char text[48] = {};
};
constexpr RowName row_name(std::string_view name) {
    RowName n;
    name.copy(n.text, std::min(name.size(), sizeof n.text - 1));
    return n;
}

// The first row that names a member a row before it names too, or that breaks the order of
// the rows, or no name. A structure's and a union's rows follow the members' definition order,
// as their wire form does. An operation's rows follow its parameters, and each part of the
// record declares its members in that order: the input rows come in the order of the `in`
// members, the output rows in that of the `out` members, and an in-out parameter's output row
// right after its input row.
template <size_t N> constexpr RowName misplaced_row(const std::array<Member, N>& rows, Shape shape) {
    for (size_t j = 0; j < N; j++) {
        const Member& m = rows[j];
        for (size_t i = 0; i < j; i++) {
            bool compared = shape != Shape::operation || (rows[i].flags & m.flags & (F_IN | F_OUT));
            if (rows[i].offset == m.offset || (compared && rows[i].offset > m.offset))
                return row_name(m.name);
        }
        if (!(m.flags & F_OUT))
            continue;
        std::string_view param = std::string_view(m.name).substr(4); // "out.x"
        for (size_t i = 0; i < N; i++)
            if ((rows[i].flags & F_IN) && std::string_view(rows[i].name).substr(3) == param && i + 1 != j)
                return row_name(m.name);
    }
    return {};
}
// Instantiated with the row that misplaces a member, which the compiler's message names.
template <RowName Row> struct rows_in_order {
    static_assert(Row.text[0] == 0, "a member has one row, in the members' order; an operation's rows "
                                    "follow its parameters: each part's members in their order, an in-out "
                                    "parameter's output right after its input");
    static constexpr bool value = true;
};

// With as many rows as members and no member named twice, every member has exactly one row:
// a member added without its row, or a row left behind, fails to compile; so do rows out of
// order, and the message names the row.
#define KELTA_EVERY_MEMBER_HAS_A_ROW(T, shape)                                                               \
    static_assert(T##_rows.size() == ::kelta::members_with_rows<T, shape>(),                                 \
                  "every member of " #T " has a row: the rows and the members differ in number");            \
    static_assert(::kelta::rows_in_order<::kelta::misplaced_row(T##_rows, shape)>::value)

// Inside KELTA_ROWS(Rec, ...): M(member) or M(member, "base type"), and OFF(member).
#define KELTA_ROWS(Rec, ...)                                                                                 \
    [] {                                                                                                     \
        using R = Rec;                                                                                       \
        return ::kelta::finished(std::array{__VA_ARGS__});                                                   \
    }()
#define M(f, ...) ::kelta::row<decltype(R::f)>(#f, uint32_t(offsetof(R, f)) __VA_OPT__(, ) __VA_ARGS__)
#define OFF(f) uint32_t(offsetof(R, f))

// ---- a union's levels name their arms by member ---------------------------------------

// A level as its table is written: the level and the offset of the member that is its arm
// (ARM(member)), or kEmpty for the empty arm.
struct LevelArm {
    int64_t level;
    int64_t arm;
    const char* member = nullptr; // named in the compiler's message when it is no arm
};
inline constexpr int64_t kEmpty = -1;

void level_names_a_member_that_is_no_arm();
void level_listed_twice();

// The level table of a union with rows `rows`: each arm named by member becomes the slot of
// that member's row, so the order of members and rows cannot change what a level selects.
template <size_t R, size_t N>
constexpr std::array<Level, N> levels_of(const std::array<Member, R>& rows,
                                         const std::array<LevelArm, N>& table) {
    std::array<Level, N> out{};
    for (size_t i = 0; i < N; i++) {
        for (size_t j = 0; j < i; j++)
            if (table[j].level == table[i].level)
                level_listed_twice();
        int16_t slot = -1;
        if (table[i].arm != kEmpty) {
            slot = -2;
            for (size_t r = 0; r < R; r++)
                if (int64_t(rows[r].offset) == table[i].arm)
                    slot = int16_t(r);
            if (slot < 0)
                level_names_a_member_that_is_no_arm();
        }
        out[i] = Level{table[i].level, slot};
    }
    return out;
}

// Inside KELTA_LEVELS(Union, {level, ARM(member)}, {level, kEmpty}, ...), after the union's rows.
#define KELTA_LEVELS(U, ...)                                                                                 \
    [] {                                                                                                     \
        using R = U;                                                                                         \
        return ::kelta::levels_of(U##_rows, std::to_array<::kelta::LevelArm>({__VA_ARGS__}));                \
    }()
#define ARM(f) int64_t(offsetof(R, f)), #f

// A type's Python name: its module, a dot and its own name, less a prefix that repeats the
// module ("dorvex_SamLogon" is "dorvex.SamLogon", "lsa_String" "lsa.String").
struct PyName {
    char text[64] = {};
};
void python_name_is_too_long();
constexpr PyName python_name(std::string_view module, std::string_view name) {
    if (name.size() > module.size() && name.starts_with(module) && name[module.size()] == '_')
        name.remove_prefix(module.size() + 1);
    PyName n;
    if (module.size() + 1 + name.size() >= sizeof n.text)
        python_name_is_too_long();
    size_t at = module.copy(n.text, module.size());
    n.text[at++] = '.';
    name.copy(n.text + at, name.size());
    return n;
}
template <class T> constexpr PyName python_name_of() {
    return python_name(described_module(static_cast<T*>(nullptr)), described_name(static_cast<T*>(nullptr)));
}

// Defines the description of T from its rows `T##_rows` (a KELTA_ROWS table), and the cache the
// layers keep beside it.
#define KELTA_STRUCT(T, flags)                                                                               \
    KELTA_EVERY_MEMBER_HAS_A_ROW(T, ::kelta::Shape::structure);                                              \
    static constinit ::kelta::TypeCache T##_cache{};                                                         \
    static constexpr ::kelta::PyName T##_py_name = ::kelta::python_name_of<T>();                             \
    static constexpr const ::kelta::WireForm* T##_wire = ::kelta::form_for(static_cast<T*>(nullptr));        \
    constinit const ::kelta::Type T##_desc {                                                                 \
#T, T##_py_name.text, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::structure, flags, \
            nullptr, 0, 0, T##_wire, &T##_cache                                                              \
    }
#define KELTA_UNION(T, flags, levels)                                                                        \
    KELTA_EVERY_MEMBER_HAS_A_ROW(T, ::kelta::Shape::union_);                                                 \
    static constinit ::kelta::TypeCache T##_cache{};                                                         \
    static constexpr ::kelta::PyName T##_py_name = ::kelta::python_name_of<T>();                             \
    static constexpr const ::kelta::WireForm* T##_wire = ::kelta::form_for(static_cast<T*>(nullptr));        \
    constinit const ::kelta::Type T##_desc {                                                                 \
#T, T##_py_name.text, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::union_, flags,    \
            levels.data(), uint16_t(levels.size()), 0, T##_wire, &T##_cache                                  \
    }
#define KELTA_OPERATION(T)                                                                                   \
    KELTA_EVERY_MEMBER_HAS_A_ROW(T, ::kelta::Shape::operation);                                              \
    static_assert(::kelta::parameter_count(T##_rows) <= ::kelta::kMaxParameters,                             \
                  #T " takes more parameters than a client call packs");                                     \
    static constinit ::kelta::TypeCache T##_cache{};                                                         \
    static constexpr ::kelta::PyName T##_py_name = ::kelta::python_name_of<T>();                             \
    static constexpr const ::kelta::WireForm* T##_wire = ::kelta::form_for(static_cast<T*>(nullptr));        \
    constinit const ::kelta::Type T##_desc {                                                                 \
#T, T##_py_name.text, sizeof(T), T##_rows.data(), T##_rows.size(), ::kelta::Shape::operation, 0,     \
            nullptr, 0, opnum_of(static_cast <T*>(nullptr)), T##_wire, &T##_cache                            \
    }

} // namespace kelta
