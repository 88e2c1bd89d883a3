// Module start-up, the same steps for every module: import the siblings, fetch the types it
// uses, give every type its base and size, ready them in one fixed order, attach the client
// methods, create the module, add the constants and register the types.
//
// A start-up that fails may be run again by a later import. It then fetches anew, leaves the
// types that an earlier run readied as they are (their base can no longer change), and makes
// every other type object again from nothing, pointing into the same tables.
#pragma once

#include "librpc/gen_ndr/conventions/client.h"
#include "librpc/gen_ndr/conventions/python.h"
#include "rows/row.h"

#include <optional>
#include <span>

namespace kelta {

enum class Base : uint8_t { talloc, connection, syntax };

// One attribute fetched from an imported module into a module-wide pointer. What it stands for
// says what it must be: a type for the records `described` (its module's type or a subclass,
// so no record is read as another), and a base its types can be given.
struct Fetch {
    int module; // index into the module's imports
    const char* attr;
    PyTypeObject** into;             // the module-wide pointer
    const Type* described = nullptr; // the records its instances wrap
    std::optional<Base> base = {};   // the base it is for this module's types
};

struct TypeEntry {
    const Type* t; // null for the connection and syntax types
    PyTypeObject* py;
    // What the connection and syntax types register under (the syntax type has two names); a
    // described type registers under its own Python name.
    const char* names[2] = {};
    Base base = Base::talloc;
    void (*finish)(PyTypeObject*) = nullptr; // last touches before the type is readied
};

struct Constant {
    const char* name;
    uint32_t value;
    bool is_signed; // made from the signed 32-bit reading
};

struct ModuleMakeup {
    PyModuleDef* def;
    std::span<const char* const> imports;
    std::span<const Fetch> fetches;
    std::span<const TypeEntry> types;
    std::span<const Constant> constants = {};
    const ClientTypes* client = nullptr; // the connection and syntax types, if the module has them
};

PyObject* start_module(const ModuleMakeup& makeup);

} // namespace kelta
