// Module start-up, the same steps for every module: import the siblings, fetch the types it
// uses, give every type its base and size, ready them in one fixed order, attach the client
// methods, create the module, add the constants and register the types.
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/records/describe.h"

struct PyNdrRpcMethodDef;

namespace kelta {

struct Fetch {
    int module; // index into the module's imports
    const char* attr;
    PyTypeObject** into;   // the module-wide pointer
    const Type* described; // the description the fetched type stands for, if any
};

enum class Base : uint8_t { talloc, connection, syntax };

struct TypeEntry {
    const Type* t; // null for the connection and syntax types
    PyTypeObject* py;
    const char* names[2]; // registration names (the syntax type has two)
    Base base = Base::talloc;
};

struct Constant {
    const char* name;
    uint32_t value;
    bool is_signed; // made from the signed 32-bit reading
};

struct ModuleMakeup {
    PyModuleDef* def;
    const char* const* imports;
    int n_imports;
    const Fetch* fetches;
    int n_fetches;
    const TypeEntry* types;
    int n_types;
    const Constant* constants;
    int n_constants;
    PyTypeObject* connection;              // null for modules without one
    const PyNdrRpcMethodDef* (*methods)(); // attached to `connection`
    int talloc_import;                     // index of "talloc" among the imports
    int base_import;                       // index of "kelta.dcerpc.base" (-1: none)
    int misc_import;                       // index of "kelta.dcerpc.misc" (-1: none)
    void (*prepare)() = nullptr;           // last touches to the types before they are readied
};

PyObject* start_module(const ModuleMakeup& makeup);

} // namespace kelta
