// The client side of an interface module, one entry an operation: its stub, argument packer
// and result unpacker (stamped from its description and named after its record), the
// interface table's calls and the method table that the connection type gets its methods from.
#pragma once

#include "host/glue/connection.h"
#include "host/ndr/ndr.h"
#include "host/rpc/stub.h"
#include "librpc/gen_ndr/conventions/operations.h"

#include <span>
#include <string>

namespace kelta {

struct ClientOperation {
    const Type* op;
    const char* name; // the client method's Python name
    dcerpc_call_fn call;
    py_data_pack_fn pack;
    py_data_unpack_fn unpack;
};

// The calls array of an interface table, indexed by operation number (gaps empty).
const ndr_interface_call* interface_calls(std::span<const ClientOperation> ops, uint32_t num_calls);
// The method table, made on first use: the doc strings come from the operation types' slots,
// which module start-up makes before it attaches the methods.
const PyNdrRpcMethodDef* method_rows(std::span<const ClientOperation> ops, const ndr_interface_table* table);

// The connection type and the abstract-syntax type of an interface module.
void make_client_types(PyTypeObject* connection, const char* name, const char* doc, newfunc make_connection,
                       PyTypeObject* syntax, const char* syntax_name, const char* syntax_doc,
                       newfunc make_syntax);

} // namespace kelta

// The stub, packer and unpacker of operation T, under the names the method rows list.
#define KELTA_CLIENT_FUNCTIONS(T, name)                                                                      \
    uint32_t dcerpc_##T##_r(dcerpc_binding_handle* h, TALLOC_CTX*, void* r) {                                \
        return dcerpc_binding_handle_call(h, &T##_desc, r);                                                  \
    }                                                                                                        \
    bool pack_py_##T##_args_in(PyObject* args, PyObject* kwargs, void* r) {                                  \
        return kelta::pack_arguments(&T##_desc, args, kwargs, r);                                            \
    }                                                                                                        \
    PyObject* unpack_py_##T##_args_out(void* r) {                                                            \
        return kelta::unpack_results(&T##_desc, r);                                                          \
    }
#define KELTA_CLIENT_OPERATION(T, name)                                                                      \
    {&T##_desc, name, dcerpc_##T##_r, pack_py_##T##_args_in, unpack_py_##T##_args_out},
