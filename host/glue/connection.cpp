#include "host/glue/connection.h"

extern "C" {
#include <pytalloc.h>
}

#include "host/ndr/ndr.h"
#include "host/rpc/stub.h"
#include "host/status/status.h"

#include <array>
#include <string>
#include <utility>

namespace {

struct ConnectionObject {
    PyObject_HEAD dcerpc_binding_handle* handle;
    const ndr_interface_table* table;
};

// Ctrl-C stops a waiting call: the signal handlers run here, with the lock still held.
bool interrupted(void*) {
    return PyErr_CheckSignals() != 0;
}

void connection_dealloc(PyObject* self) {
    delete reinterpret_cast<ConnectionObject*>(self)->handle; // closes the socket
    Py_TYPE(self)->tp_free(self);
}

PyTypeObject connection_type = {};

// The accepted forms, for every refusal of a binding string.
const char* const kForms =
    "expected ncacn_ip_tcp:HOST, ncacn_ip_tcp:HOST[PORT] or ncacn_ip_tcp:HOST[PORT,timeout=SECONDS]";

// The 16 bytes of a GUID in the order NDR sends them (little-endian numbers first).
kelta::rpc::SyntaxId syntax_of(const ndr_syntax_id& id) {
    kelta::rpc::SyntaxId out{};
    const GUID& g = id.uuid;
    for (int i = 0; i < 4; ++i)
        out.uuid[i] = uint8_t(g.time_low >> (8 * i));
    for (int i = 0; i < 2; ++i)
        out.uuid[4 + i] = uint8_t(g.time_mid >> (8 * i));
    for (int i = 0; i < 2; ++i)
        out.uuid[6 + i] = uint8_t(g.time_hi_and_version >> (8 * i));
    for (int i = 0; i < 2; ++i)
        out.uuid[8 + i] = g.clock_seq[i];
    for (int i = 0; i < 6; ++i)
        out.uuid[10 + i] = g.node[i];
    out.version = id.if_version;
    return out;
}

} // namespace

PyTypeObject* client_connection_type() {
    if (!(connection_type.tp_flags & Py_TPFLAGS_READY)) {
        claim_static_type(&connection_type, "kelta.dcerpc.base.ClientConnection");
        connection_type.tp_basicsize = sizeof(ConnectionObject);
        connection_type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
        connection_type.tp_dealloc = connection_dealloc;
        connection_type.tp_doc = "A connection to a DCE/RPC server; made by an interface's connection type.";
        if (PyType_Ready(&connection_type) < 0)
            return nullptr;
    }
    return &connection_type;
}

Py_ssize_t connection_object_size() {
    return sizeof(ConnectionObject);
}

PyObject* raise_kelta_error(const char* class_name, PyObject* value) {
    PyObject* module = value ? PyImport_ImportModule("kelta") : nullptr;
    PyObject* cls = module ? PyObject_GetAttrString(module, class_name) : nullptr;
    Py_XDECREF(module);
    if (cls)
        PyErr_SetObject(cls, value);
    Py_XDECREF(cls);
    Py_XDECREF(value);
    return nullptr;
}

PyObject* raise_ntstatus(uint32_t code) {
    return raise_kelta_error("NTSTATUSError", Py_BuildValue("(Is)", code, get_friendly_nt_error_msg(code)));
}

PyObject* py_dcerpc_interface_init_helper(PyTypeObject* type, PyObject* args, PyObject* kwargs,
                                          const ndr_interface_table* table) {
    static const char* kwlist[] = {"binding", "lp_ctx", "credentials", nullptr};
    const char* text;
    PyObject *lp_ctx = Py_None, *credentials = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|OO:connect", const_cast<char**>(kwlist), &text, &lp_ctx,
                                     &credentials))
        return nullptr;
    if (credentials != Py_None) {
        PyErr_SetString(PyExc_ValueError, "credentials are not supported: this client does not authenticate, "
                                          "sign or seal; pass credentials=None");
        return nullptr;
    }
    if (lp_ctx != Py_None && !PyUnicode_Check(lp_ctx)) {
        PyErr_Format(PyExc_TypeError, "lp_ctx must be None or a path, not %s", Py_TYPE(lp_ctx)->tp_name);
        return nullptr;
    }
    kelta::rpc::Binding binding;
    std::string error;
    if (!kelta::rpc::parse_binding(text, binding, error)) {
        PyErr_Format(PyExc_ValueError, "bad binding string '%s': %s (%s)", text, error.c_str(), kForms);
        return nullptr;
    }
    auto* handle = new dcerpc_binding_handle;
    std::string detail;
    kelta::rpc::SyntaxId syntax = syntax_of(table->syntax_id);
    uint32_t status =
        kelta::rpc::Connection::open(binding, syntax, interrupted, nullptr, handle->connection, detail);
    if (status) {
        delete handle;
        return PyErr_Occurred() ? nullptr : raise_ntstatus(status);
    }
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) {
        delete handle;
        return nullptr;
    }
    auto* obj = reinterpret_cast<ConnectionObject*>(self);
    obj->handle = handle;
    obj->table = table;
    return self;
}

PyObject* py_dcerpc_syntax_init_helper(PyTypeObject* type, PyObject* args, PyObject* kwargs,
                                       const void* syntax_id) {
    if (!PyArg_ParseTuple(args, ":abstract_syntax") || (kwargs && PyDict_Size(kwargs))) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_TypeError, "abstract_syntax() takes no arguments");
        return nullptr;
    }
    void* copy = talloc_memdup(nullptr, syntax_id, sizeof(ndr_syntax_id));
    if (!copy)
        return PyErr_NoMemory();
    talloc_set_name_const(copy, "struct ndr_syntax_id");
    PyObject* obj = pytalloc_steal(type, copy);
    if (!obj)
        talloc_free(copy);
    return obj;
}

// ---- client methods -------------------------------------------------------------------

namespace {

// Method objects carry no closure of their own, so each attached row gets one of a fixed
// set of entry points, each knowing its row by its place. A row attached again (a start-up
// run again after a failure) keeps its place.
constexpr int kMaxRows = 128;
const PyNdrRpcMethodDef* rows[kMaxRows];
PyMethodDef defs[kMaxRows];
int n_rows;

PyObject* run(PyObject* self, const PyNdrRpcMethodDef* md, PyObject* args, PyObject* kwargs) {
    auto* conn = reinterpret_cast<ConnectionObject*>(self);
    void* r = talloc_zero_size(nullptr, md->table->calls[md->opnum].type->size);
    if (!r)
        return PyErr_NoMemory();
    talloc_set_name(r, "struct %s", md->table->calls[md->opnum].type->name);
    PyObject* ret = nullptr;
    if (md->pack_in_data(args, kwargs, r)) {
        uint32_t status = md->call(conn->handle, r, r);
        if (status) {
            if (!PyErr_Occurred())
                raise_ntstatus(status);
        } else {
            ret = md->unpack_out_data(r);
        }
    }
    talloc_free(r);
    return ret;
}

template <int I> PyObject* entry(PyObject* self, PyObject* args, PyObject* kwargs) {
    return run(self, rows[I], args, kwargs);
}

template <int... I> constexpr auto entries(std::integer_sequence<int, I...>) {
    return std::array<PyCFunctionWithKeywords, sizeof...(I)>{entry<I>...};
}
constexpr auto kEntries = entries(std::make_integer_sequence<int, kMaxRows>{});

PyMethodDef* def_for(const PyNdrRpcMethodDef* md) {
    for (int i = 0; i < n_rows; ++i)
        if (rows[i] == md)
            return &defs[i];
    if (n_rows == kMaxRows) {
        PyErr_SetString(PyExc_RuntimeError, "too many client methods");
        return nullptr;
    }
    rows[n_rows] = md;
    defs[n_rows] = {md->name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(kEntries[n_rows])),
                    METH_VARARGS | METH_KEYWORDS, md->doc};
    return &defs[n_rows++];
}

} // namespace

bool PyInterface_AddNdrRpcMethods(PyTypeObject* type, const PyNdrRpcMethodDef* methods) {
    for (const PyNdrRpcMethodDef* md = methods; md->name; ++md) {
        PyMethodDef* def = def_for(md);
        if (!def)
            return false;
        PyObject* descr = PyDescr_NewMethod(type, def);
        if (!descr)
            return false;
        int rc = PyDict_SetItemString(type->tp_dict, md->name, descr);
        Py_DECREF(descr);
        if (rc < 0)
            return false;
    }
    PyType_Modified(type);
    return true;
}
