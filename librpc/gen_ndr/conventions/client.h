// The client side of an interface module: the stub, argument packer and result unpacker of
// each operation (stamped from its description and named after its record), the method row
// that lists them, the interface table's calls, and the connection and abstract-syntax types.
#pragma once

#include "host/glue/connection.h"
#include "host/ndr/ndr.h"
#include "host/rpc/stub.h"
#include "librpc/gen_ndr/conventions/operations.h"

#include <string>

namespace kelta {

// "S.<name>(a, b) -> (x, y)" from the operation's rows, kept for the process.
const char* method_doc(const Type* op, const char* name);
// The name under which its module registers type `t`, and the method of operation `t`: its
// Python name past the module's ("netr_SamInfo3" of "netlogon.netr_SamInfo3").
const char* name_in_module(const Type* t);

// What the connection type and the abstract-syntax type of an interface module are given.
struct ClientTypes {
    const char* name; // the connection type's Python name
    const char* doc;
    newfunc make;
    const char* syntax_name;
    const char* syntax_doc;
    newfunc make_syntax;
    const PyNdrRpcMethodDef* methods; // attached to the connection type
};
void make_connection_type(PyTypeObject* py, const ClientTypes& c);
void make_syntax_type(PyTypeObject* py, const ClientTypes& c);

} // namespace kelta

// The stub, packer and unpacker of operation T (a row of an operation list), under the names
// the method rows list.
#define KELTA_CLIENT_FUNCTIONS(T)                                                                            \
    uint32_t dcerpc_##T##_r(dcerpc_binding_handle* h, TALLOC_CTX*, void* r) {                                \
        return dcerpc_binding_handle_call(h, &T##_desc, r);                                                  \
    }                                                                                                        \
    bool pack_py_##T##_args_in(PyObject* args, PyObject* kwargs, void* r) {                                  \
        return kelta::pack_arguments(&T##_desc, args, kwargs, r);                                            \
    }                                                                                                        \
    PyObject* unpack_py_##T##_args_out(void* r) {                                                            \
        return kelta::unpack_results(&T##_desc, r);                                                          \
    }
// The method row of operation T in interface table `table`.
#define KELTA_METHOD_ROW(T, table)                                                                           \
    {kelta::name_in_module(&T##_desc),                                                                       \
     kelta::method_doc(&T##_desc, kelta::name_in_module(&T##_desc)),                                         \
     dcerpc_##T##_r,                                                                                         \
     pack_py_##T##_args_in,                                                                                  \
     unpack_py_##T##_args_out,                                                                               \
     T##_desc.opnum,                                                                                         \
     &table},
// Operation T as an entry of its interface's table of calls (`kelta::calls_by_number`).
#define KELTA_NUMBERED_CALL(T) {opnum_of(static_cast<T*>(nullptr)), {#T, &T##_desc}},
