// How a record declares itself to the rows: the marks and declarations that a record's
// header needs. The rows and descriptions themselves are written with the macros of
// describe.h, which only the records' own .cpp files include.
#pragma once

#include "rows/row.h"

// Marks a C++ struct as a union record: `uint32_t arm` first, then one slot per
// distinct arm. `arm` is 0 when nothing was stored (zero-filled), else slot index + 1.
#define KELTA_UNION_RECORD using kelta_union = void

// Declares the description of record T (defined once, in the topic's .cpp), its name, which a
// row that holds, points to or lists a T takes as its base type, and its module: the one that
// KELTA_MODULE names where the record is declared. A header defines KELTA_MODULE ("netlogon")
// before its records and undefines it after them, so each header says its module once.
#define KELTA_DESCRIBED(T)                                                                                   \
    extern const ::kelta::Type T##_desc;                                                                     \
    constexpr const ::kelta::Type* describe(T*) {                                                            \
        return &T##_desc;                                                                                    \
    }                                                                                                        \
    constexpr const char* described_name(T*) {                                                               \
        return #T;                                                                                           \
    }                                                                                                        \
    constexpr const char* described_module(T*) {                                                             \
        return KELTA_MODULE;                                                                                 \
    }

namespace kelta {
template <class T> constexpr bool in_module(std::string_view module) {
    return module == described_module(static_cast<T*>(nullptr));
}
} // namespace kelta

// Where a module lists its types: a type whose header gives another module does not build.
#define KELTA_IN_MODULE(T, module)                                                                           \
    static_assert(::kelta::in_module<T>(module), #T " is listed in the " module " module, but its header "   \
                                                    "declares it in another")

// Declares operation record T and its operation number, which its description and its
// interface's table of calls both take from here.
#define KELTA_DESCRIBED_OPERATION(T, opnum)                                                                  \
    KELTA_DESCRIBED(T)                                                                                       \
    constexpr uint32_t opnum_of(T*) {                                                                        \
        return opnum;                                                                                        \
    }

// Declares that record T has a wire form of its own, `T##_form`, defined beside its rows.
#define KELTA_WIRE_FORM(T)                                                                                   \
    extern const ::kelta::WireForm T##_form;                                                                 \
    constexpr const ::kelta::WireForm* record_form(T*) {                                                     \
        return &T##_form;                                                                                    \
    }
