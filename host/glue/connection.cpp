#include "host/glue/connection.h"

extern "C" {
#include <pytalloc.h>
}

#include "host/ndr/ndr.h"
#include "host/rpc/stub.h"
#include "host/status/status.h"

#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace {

struct ConnectionObject {
    PyObject_HEAD dcerpc_binding_handle* handle;
    const ndr_interface_table* table;
};

// The interpreter lock, as the lock that a network wait lets go: other threads run while
// a call waits, and each interrupt check takes it back to run the signal handlers (which
// Python runs on the main thread only), so Ctrl-C ends a waiting call there.
class InterpreterLock final : public kelta::rpc::Caller {
  public:
    InterpreterLock() = default;
    InterpreterLock(const InterpreterLock&) = delete;
    InterpreterLock& operator=(const InterpreterLock&) = delete;
    void release() override { state_ = PyEval_SaveThread(); }
    void acquire() override {
        // A daemon thread still in a call when the interpreter exits may never run Python
        // code again, and the interpreter would end it by unwinding through the stub's
        // frames: it waits here for the process to end instead.
        while (_Py_IsFinalizing())
            ::pause();
        PyEval_RestoreThread(state_);
    }
    bool interrupted() override { return PyErr_CheckSignals() != 0; }

  private:
    PyThreadState* state_ = nullptr;
};

// Adds `detail` (where and why) as a note to the pending exception; a note that cannot be
// made leaves the exception as it was.
void add_note(const std::string& detail) {
    if (detail.empty())
        return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* text = PyUnicode_DecodeUTF8(detail.data(), Py_ssize_t(detail.size()), "replace");
    PyObject* done = text && value ? PyObject_CallMethod(value, "add_note", "O", text) : nullptr;
    if (!done)
        PyErr_Clear();
    Py_XDECREF(done);
    Py_XDECREF(text);
    PyErr_Restore(type, value, traceback);
}

// A failure of the transport or of the stub: NTSTATUSError (code, text) with the detail as
// its note, or the exception that an interrupt check raised.  A nested call is a fault of
// the program, not of the peer: RuntimeError.  Returns null.
PyObject* raise_call_failure(uint32_t status, const std::string& detail) {
    if (PyErr_Occurred())
        return nullptr;
    if (status == kelta::rpc::NESTED) {
        PyErr_SetString(PyExc_RuntimeError, "a call on this connection is already in progress on this thread "
                                            "(from a signal handler or a finaliser?): the connection "
                                            "takes one call at a time");
        return nullptr;
    }
    raise_ntstatus(status);
    add_note(detail);
    return nullptr;
}

void connection_dealloc(PyObject* self) {
    delete reinterpret_cast<ConnectionObject*>(self)->handle; // closes the socket
    Py_TYPE(self)->tp_free(self);
}

PyTypeObject connection_type = {};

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

// Parses the str `text` as parse_binding does. Every character reaches the parser, which
// refuses by its place whatever has none in a binding string: a NUL, and a lone surrogate,
// which no strict encoding carries, so that no conversion error can quote the string.
bool parse_binding(PyObject* text, kelta::rpc::Binding& out, std::string& error) {
    PyObject* bytes = PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass");
    if (!bytes)
        return false;
    const bool parsed = kelta::rpc::parse_binding(
        std::string_view(PyBytes_AS_STRING(bytes), size_t(PyBytes_GET_SIZE(bytes))), out, error);
    Py_DECREF(bytes);
    return parsed;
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
    PyObject *text, *lp_ctx = Py_None, *credentials = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "U|OO:connect", const_cast<char**>(kwlist), &text, &lp_ctx,
                                     &credentials))
        return nullptr;
    if (credentials != Py_None) {
        PyErr_SetString(PyExc_ValueError, "credentials are not supported: this client does not authenticate, "
                                          "sign or seal; pass credentials=None");
        return nullptr;
    }
    if (lp_ctx != Py_None) {
        // Any path is a path: str, bytes or an os.PathLike; nothing is read from it.
        PyObject* path = PyOS_FSPath(lp_ctx);
        if (!path) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "lp_ctx must be None or a path, not %s", Py_TYPE(lp_ctx)->tp_name);
            return nullptr;
        }
        Py_DECREF(path);
    }
    kelta::rpc::Binding binding;
    std::string error;
    if (!parse_binding(text, binding, error)) {
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_ValueError, "bad binding string: %s", error.c_str());
        return nullptr;
    }
    auto handle = std::make_unique<dcerpc_binding_handle>();
    std::string detail;
    kelta::rpc::SyntaxId syntax = syntax_of(table->syntax_id);
    InterpreterLock lock; // let go while opening waits on the network
    kelta::rpc::Wait wait = kelta::rpc::Wait::within(binding.timeout, &lock);
    if (uint32_t status = kelta::rpc::Connection::open(binding, syntax, wait, handle->connection, detail))
        return raise_call_failure(status, detail);
    PyObject* self = type->tp_alloc(type, 0);
    if (!self)
        return nullptr;
    auto* obj = reinterpret_cast<ConnectionObject*>(self);
    obj->handle = handle.release();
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
std::string record_names[kMaxRows]; // the talloc name of each row's record, made once
int n_rows;

PyObject* run(PyObject* self, int row, PyObject* args, PyObject* kwargs) {
    const PyNdrRpcMethodDef* md = rows[row];
    dcerpc_binding_handle* h = reinterpret_cast<ConnectionObject*>(self)->handle;
    InterpreterLock lock; // let go while the call waits: for its turn, or on the network
    // The time-out bounds the whole call from here: its wait for the turn and packing too.
    kelta::rpc::Wait wait = kelta::rpc::Wait::within(h->connection->timeout(), &lock);
    std::string detail;
    if (uint32_t status = h->turn.take(wait, detail))
        return raise_call_failure(h->connection->failed(status, detail), detail);
    kelta::rpc::Holding holding(h->turn);
    h->call.wait = wait;
    const ndr_interface_call& call = md->table->calls[md->opnum];
    void* r = _talloc_zero(nullptr, call.type->size, record_names[row].c_str());
    if (!r)
        return PyErr_NoMemory();
    PyObject* ret = nullptr;
    if (md->pack_in_data(args, kwargs, r)) {
        if (uint32_t status = md->call(h, r, r))
            raise_call_failure(h->connection->failed(status, h->call.detail), h->call.detail);
        else
            ret = md->unpack_out_data(r);
    }
    talloc_free(r);
    return ret;
}

template <int I> PyObject* entry(PyObject* self, PyObject* args, PyObject* kwargs) {
    return run(self, I, args, kwargs);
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
    record_names[n_rows] = std::string("struct ") + md->table->calls[md->opnum].type->name;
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
