// The client side of dorvex: the interface table, the client stubs, the argument packers
// and result unpackers (one of each per operation, stamped from its description), and the
// method table from which the connection type gets its methods. Stubs, packers and
// unpackers bear the record name; the methods and their doc strings bear the Python name.
#include "librpc/gen_ndr/dorvex/dorvex.h"

#include "host/rpc/stub.h"
#include "librpc/gen_ndr/conventions/operations.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kCalls = 32;

#define KELTA_CALL(T, name) {#T, &T##_desc},
const ndr_interface_call* make_calls() {
    static ndr_interface_call calls[kCalls] = {};
    static const ndr_interface_call ops[] = {DORVEX_OPERATIONS(KELTA_CALL)};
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
DORVEX_OPERATIONS(KELTA_ROW_FUNCTIONS)
#undef KELTA_ROW_FUNCTIONS

} // namespace

// Made on first use, after start-up has made the operation types whose rows give the docs.
const PyNdrRpcMethodDef* py_ndr_dorvex_methods() {
    static std::vector<std::string> docs;
    static std::vector<PyNdrRpcMethodDef> rows;
#define KELTA_ROW(T, name)                                                                                   \
    docs.push_back(kelta::call_doc(&T##_desc, name));                                                        \
    rows.push_back({name, nullptr, dcerpc_##T##_r, pack_py_##T##_args_in, unpack_py_##T##_args_out,          \
                    T##_desc.opnum, &ndr_table_dorvex});
    if (!rows.empty())
        return rows.data();
    docs.reserve(kCalls);
    DORVEX_OPERATIONS(KELTA_ROW)
#undef KELTA_ROW
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].doc = docs[i].c_str();
    rows.push_back({});
    return rows.data();
}

const ndr_interface_table ndr_table_dorvex = {
    "dorvex",
    {{0x9eeb4129, 0x94e2, 0x4430, {0xa3, 0xe1}, {0x82, 0x6e, 0x6a, 0xf0, 0xf4, 0x47}}, 1},
    kCalls,
    make_calls(),
};
