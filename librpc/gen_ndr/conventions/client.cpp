#include "librpc/gen_ndr/conventions/client.h"

#include <unordered_map>
#include <vector>

namespace kelta {

const ndr_interface_call* interface_calls(std::span<const ClientOperation> ops, uint32_t num_calls) {
    auto* calls = new ndr_interface_call[num_calls](); // for the life of the process
    for (const ClientOperation& c : ops)
        calls[c.op->opnum] = {c.op->name, c.op};
    return calls;
}

const PyNdrRpcMethodDef* method_rows(std::span<const ClientOperation> ops, const ndr_interface_table* table) {
    struct Rows {
        std::vector<std::string> docs;
        std::vector<PyNdrRpcMethodDef> rows;
    };
    static std::unordered_map<const ndr_interface_table*, Rows> made;
    Rows& r = made[table];
    if (r.rows.empty()) {
        r.docs.reserve(ops.size());
        for (const ClientOperation& c : ops) {
            r.docs.push_back(call_doc(c.op, c.name));
            r.rows.push_back({c.name, r.docs.back().c_str(), c.call, c.pack, c.unpack, c.op->opnum, table});
        }
        r.rows.push_back({});
    }
    return r.rows.data();
}

void make_client_types(PyTypeObject* connection, const char* name, const char* doc, newfunc make_connection,
                       PyTypeObject* syntax, const char* syntax_name, const char* syntax_doc,
                       newfunc make_syntax) {
    claim_static_type(connection, name);
    connection->tp_basicsize = connection_object_size();
    connection->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    connection->tp_doc = doc;
    connection->tp_new = make_connection;
    claim_static_type(syntax, syntax_name);
    syntax->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    syntax->tp_doc = syntax_doc;
    syntax->tp_new = make_syntax;
}

} // namespace kelta
