// Connection objects of kelta.dcerpc.base and the attachment of client methods to a
// connection type: one method a row of an interface's method table.
#pragma once

#include "host/glue/glue.h"

struct ndr_interface_table;
struct dcerpc_binding_handle;
namespace kelta {
struct Type;
}

typedef bool (*py_data_pack_fn)(PyObject* args, PyObject* kwargs, void* r);
typedef PyObject* (*py_data_unpack_fn)(void* r);
typedef uint32_t (*dcerpc_call_fn)(dcerpc_binding_handle* h, TALLOC_CTX* mem_ctx, void* r);

struct PyNdrRpcMethodDef {
    const char* name;
    const char* doc;
    dcerpc_call_fn call;
    py_data_pack_fn pack_in_data;
    py_data_unpack_fn unpack_out_data;
    uint32_t opnum;
    const ndr_interface_table* table;
};

bool PyInterface_AddNdrRpcMethods(PyTypeObject* type, const PyNdrRpcMethodDef* methods);
PyObject* py_dcerpc_interface_init_helper(PyTypeObject* type, PyObject* args, PyObject* kwargs,
                                          const ndr_interface_table* table);
PyObject* py_dcerpc_syntax_init_helper(PyTypeObject* type, PyObject* args, PyObject* kwargs,
                                       const void* syntax_id);

// The ClientConnection type; `kelta.dcerpc.base` makes it, connection types derive from it.
PyTypeObject* client_connection_type();
Py_ssize_t connection_object_size();
// Raises the class `class_name` of the `kelta` package, looked up anew at every failure,
// with `value` (a new reference, taken over; null passes the error that made it). Returns null.
PyObject* raise_kelta_error(const char* class_name, PyObject* value);
// Raises kelta.NTSTATUSError (code, text) and returns null.
PyObject* raise_ntstatus(uint32_t code);
