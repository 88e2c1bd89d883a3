// The client side of netlogon: the interface table, the client stubs, the argument packers
// and result unpackers (one of each per operation, stamped from its description), and the
// method table from which the connection type gets its methods.
#include "librpc/gen_ndr/netlogon/netlogon.h"

#include "host/rpc/stub.h"
#include "librpc/gen_ndr/conventions/operations.h"

#include <string>
#include <vector>

namespace {

#define KELTA_CALL(T, name) {#T, &T##_desc},
const ndr_interface_call* make_calls() {
    static ndr_interface_call calls[49] = {};
    static const ndr_interface_call ops[] = {NETLOGON_OPERATIONS(KELTA_CALL)};
    for (const auto& c : ops)
        calls[c.type->opnum] = c;
    return calls;
}
#undef KELTA_CALL

#define KELTA_ROW_FUNCTIONS(T, name)                                                                         \
    uint32_t dcerpc_##T##_r(dcerpc_binding_handle* h, TALLOC_CTX*, void* r) {                                \
        std::string detail;                                                                                  \
        return dcerpc_binding_handle_call(h, &T##_desc, r, detail);                                          \
    }                                                                                                        \
    bool pack_py_##T##_args_in(PyObject* args, PyObject* kwargs, void* r) {                                  \
        return kelta::pack_arguments(&T##_desc, args, kwargs, r);                                            \
    }                                                                                                        \
    PyObject* unpack_py_##T##_args_out(void* r) {                                                            \
        return kelta::unpack_results(&T##_desc, r);                                                          \
    }
NETLOGON_OPERATIONS(KELTA_ROW_FUNCTIONS)
#undef KELTA_ROW_FUNCTIONS

} // namespace

// Made on first use, after start-up has made the operation types whose rows give the docs.
const PyNdrRpcMethodDef* py_ndr_netlogon_methods() {
    static std::vector<std::string> docs;
    static std::vector<PyNdrRpcMethodDef> rows;
#define KELTA_ROW(T, name)                                                                                   \
    docs.push_back(kelta::call_doc(&T##_desc, #T));                                                          \
    rows.push_back({#T, nullptr, dcerpc_##T##_r, pack_py_##T##_args_in, unpack_py_##T##_args_out,            \
                    T##_desc.opnum, &ndr_table_netlogon});
    if (!rows.empty())
        return rows.data();
    docs.reserve(64);
    NETLOGON_OPERATIONS(KELTA_ROW)
#undef KELTA_ROW
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].doc = docs[i].c_str();
    rows.push_back({});
    return rows.data();
}

const ndr_interface_table ndr_table_netlogon = {
    "netlogon",
    {{0x12345678, 0x1234, 0xabcd, {0xef, 0x00}, {0x01, 0x23, 0x45, 0x67, 0xcf, 0xfb}}, 1},
    49,
    make_calls(),
};
