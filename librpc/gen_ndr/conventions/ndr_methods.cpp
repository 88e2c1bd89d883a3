#include "librpc/gen_ndr/conventions/ndr_methods.h"

#include "host/ndr/ndr.h"
#include "librpc/gen_ndr/conventions/arm_views.h"
#include "librpc/gen_ndr/conventions/ownership.h"
#include "librpc/gen_ndr/conventions/slot.h"
#include "librpc/gen_ndr/conventions/types.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace kelta {

namespace {

const Type* self_type(PyObject* self) {
    return description_of(Py_TYPE(self));
}

// The common calls, with no arguments or one bytes object and no keywords, are read without
// the argument parser, which costs more than a small record's unpacking; any other call goes
// through the parser, with its errors.
bool no_arguments(PyObject* args, PyObject* kwargs) {
    return !kwargs && PyTuple_GET_SIZE(args) == 0;
}
bool only_bytes(PyObject* args, PyObject* kwargs, const char*& data, Py_ssize_t& len) {
    if (kwargs || PyTuple_GET_SIZE(args) != 1 || !PyBytes_CheckExact(PyTuple_GET_ITEM(args, 0)))
        return false;
    data = PyBytes_AS_STRING(PyTuple_GET_ITEM(args, 0));
    len = PyBytes_GET_SIZE(PyTuple_GET_ITEM(args, 0));
    return true;
}

// A talloc context that lives for one method call only.
class Scratch {
  public:
    Scratch(TALLOC_CTX* parent, const Type* t)
        : ctx_(talloc_named_const(parent, 0, scratch_name(t))), free_tag_(type_tag(t, TypeSite::pack_free)) {}
    ~Scratch() { _talloc_free(ctx_, free_tag_); }
    TALLOC_CTX* get() const { return ctx_; }

  private:
    TALLOC_CTX* ctx_;
    const char* free_tag_;
};

PyObject* struct_pack(PyObject* self, PyObject*) {
    const Type* t = self_type(self);
    Scratch tmp(ctx_of(self), t);
    if (!tmp.get()) {
        runtime_ndr_error(NDR_ERR_ALLOC);
        return nullptr;
    }
    DATA_BLOB blob;
    int err = ndr_push_struct_blob(&blob, tmp.get(), ptr_of(self), t);
    if (err) {
        runtime_ndr_error(err);
        return nullptr;
    }
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(blob.data), Py_ssize_t(blob.length));
}

PyObject* struct_unpack(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const char* kwlist[] = {"data_blob", "allow_remaining", nullptr};
    const char* data;
    Py_ssize_t len;
    PyObject* allow = nullptr;
    if (!only_bytes(args, kwargs, data, len) &&
        !PyArg_ParseTupleAndKeywords(args, kwargs, "y#|O:__ndr_unpack__", const_cast<char**>(kwlist), &data,
                                     &len, &allow))
        return nullptr;
    int partial = allow ? PyObject_IsTrue(allow) : 0;
    if (partial < 0)
        return nullptr;
    DATA_BLOB blob{reinterpret_cast<uint8_t*>(const_cast<char*>(data)), size_t(len)};
    const Type* t = self_type(self);
    // The record starts empty, so what it pointed to before is given up whether or not the
    // unpack succeeds; views taken before keep their parts.
    Replaced old(ctx_of(self), ptr_of(self), t);
    memset(ptr_of(self), 0, t->size);
    old.release();
    Place where(ctx_of(self));
    if (!where.get())
        return nullptr;
    int err = partial ? ndr_pull_struct_blob(&blob, where.get(), ptr_of(self), t)
                      : ndr_pull_struct_blob_all(&blob, where.get(), ptr_of(self), t);
    if (where.counts()) // what the unpack hung there: the record's own targets
        where.keep(target_count(ptr_of(self), t));
    written_through(self);
    if (err) {
        runtime_ndr_error(err);
        return nullptr;
    }
    Py_RETURN_NONE;
}

// The printed text as a str; no text is MemoryError when memory ran out, else the printer's
// NDR error.
PyObject* printed(char* text, int err, const Type* t, TypeSite free_site) {
    if (!text) {
        if (err == NDR_ERR_ALLOC)
            return PyErr_NoMemory();
        runtime_ndr_error(err);
        return nullptr;
    }
    PyObject* s = PyUnicode_FromString(text);
    _talloc_free(text, type_tag(t, free_site));
    return s;
}

PyObject* struct_print(PyObject* self, PyObject*) {
    const Type* t = self_type(self);
    int err = NDR_ERR_SUCCESS;
    char* text = ndr_print_struct_string(ctx_of(self), t, t->name, ptr_of(self), &err);
    return printed(text, err, t, TypeSite::print_free);
}

PyMethodDef struct_methods[] = {
    {"__ndr_pack__", struct_pack, METH_NOARGS, "S.ndr_pack(object) -> blob\nNDR pack"},
    {"__ndr_unpack__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(struct_unpack)),
     METH_VARARGS | METH_KEYWORDS, "S.ndr_unpack(class, blob, allow_remaining=False) -> None\nNDR unpack"},
    {"__ndr_print__", struct_print, METH_NOARGS, "S.ndr_print(object) -> None\nNDR print"},
    {nullptr, nullptr, 0, nullptr}};

std::unordered_map<std::string, const ndr_interface_table*>& interfaces() {
    static std::unordered_map<std::string, const ndr_interface_table*> map;
    return map;
}

// The call entry of an operation, or null with the "Internal Error" TypeError for `what`.
// Interface tables live for the process, so an entry once found is kept.
const ndr_interface_call* call_of(const Type* t, const char* what) {
    static std::unordered_map<const Type*, const ndr_interface_call*> found;
    auto it = found.find(t);
    if (it != found.end())
        return it->second;
    const ndr_interface_table* table = interface_of(t);
    if (!table || table->num_calls <= t->opnum) {
        PyErr_Format(PyExc_TypeError, "Internal Error, ndr_interface_call missing for py_%s_%s", t->name,
                     what);
        return nullptr;
    }
    return found[t] = &table->calls[t->opnum];
}

// Truth values of optional flags: an omitted one counts as false.
bool truth(PyObject* o, int& out) {
    out = o ? PyObject_IsTrue(o) : 0;
    return out >= 0;
}

bool flags_of(PyObject* bigendian, PyObject* ndr64, uint32_t& flags) {
    int be, wide;
    if (!truth(bigendian, be) || !truth(ndr64, wide))
        return false;
    flags |= (be ? LIBNDR_FLAG_BIGENDIAN : 0) | (wide ? LIBNDR_FLAG_NDR64 : 0);
    return true;
}

PyObject* op_pack(PyObject* self, PyObject* args, PyObject* kwargs, int direction, const char* format) {
    static const char* kwlist[] = {"bigendian", "ndr64", nullptr};
    PyObject *be = nullptr, *wide = nullptr;
    if (!no_arguments(args, kwargs) &&
        !PyArg_ParseTupleAndKeywords(args, kwargs, format, const_cast<char**>(kwlist), &be, &wide))
        return nullptr;
    uint32_t flags = 0;
    if (!flags_of(be, wide, flags))
        return nullptr;
    const Type* t = self_type(self);
    const ndr_interface_call* call = call_of(t, "ndr_pack");
    if (!call)
        return nullptr;
    // The context lives on the stack: a message that fits its room allocates nothing.
    ndr_push push;
    ndr_push_init_held(&push);
    push.flags |= flags;
    int err = ndr_push_operation(&push, direction, call->type, ptr_of(self));
    PyObject* out = nullptr;
    if (err) {
        runtime_ndr_error(err);
    } else {
        DATA_BLOB blob = ndr_push_blob(&push);
        out = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(blob.data), Py_ssize_t(blob.length));
    }
    ndr_push_release(&push,
                     type_tag(t, direction == NDR_IN ? TypeSite::push_in_free : TypeSite::push_out_free));
    return out;
}

PyObject* op_unpack(PyObject* self, PyObject* args, PyObject* kwargs, int direction, const char* format) {
    static const char* kwlist[] = {"data_blob", "bigendian", "ndr64", "allow_remaining", nullptr};
    const char* data;
    Py_ssize_t len;
    PyObject *be = nullptr, *wide = nullptr, *allow = nullptr;
    if (!only_bytes(args, kwargs, data, len) &&
        !PyArg_ParseTupleAndKeywords(args, kwargs, format, const_cast<char**>(kwlist), &data, &len, &be,
                                     &wide, &allow))
        return nullptr;
    uint32_t flags = LIBNDR_FLAG_REF_ALLOC;
    int partial;
    if (!flags_of(be, wide, flags) || !truth(allow, partial))
        return nullptr;
    const Type* t = self_type(self);
    const ndr_interface_call* call = call_of(t, "ndr_unpack");
    if (!call)
        return nullptr;
    DATA_BLOB blob{reinterpret_cast<uint8_t*>(const_cast<char*>(data)), size_t(len)};
    ndr::LocalPull local(&blob,
                         type_tag(t, direction == NDR_IN ? TypeSite::pull_in_free : TypeSite::pull_out_free));
    ndr_pull* pull = local.get();
    if (!pull) {
        runtime_ndr_error(NDR_ERR_ALLOC);
        return nullptr;
    }
    pull->flags |= flags;
    // The side being read starts empty (the other side stays as set): what it pointed to
    // before is given up whether or not the unpack succeeds.
    Replaced old(ctx_of(self), ptr_of(self), call->type, direction == NDR_IN ? F_IN : F_OUT);
    int err = ndr_pull_operation(pull, direction, call->type, ptr_of(self), ctx_of(self));
    old.release();
    if (!err && !partial) {
        uint32_t highest =
            pull->offset > pull->relative_highest_offset ? pull->offset : pull->relative_highest_offset;
        if (highest < pull->data_size) {
            std::string fn = std::string("py_") + t->name + "_ndr_unpack";
            TypeSite site = direction == NDR_IN ? TypeSite::unread_in : TypeSite::unread_out;
            err = _ndr_pull_error(pull, NDR_ERR_UNREAD_BYTES, fn.c_str(), type_tag(t, site),
                                  "not all bytes consumed ofs[%u] size[%u]", highest, pull->data_size);
        }
    }
    if (err) {
        runtime_ndr_error(err);
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* op_print(PyObject* self, int direction, const char* suffix) {
    const Type* t = self_type(self);
    const ndr_interface_call* call = call_of(t, "ndr_print");
    if (!call)
        return nullptr;
    std::string label = std::string(t->name) + suffix;
    int err = NDR_ERR_SUCCESS;
    char* text =
        ndr_print_function_string(ctx_of(self), call->type, label.c_str(), direction, ptr_of(self), &err);
    return printed(text, err, t, direction == NDR_IN ? TypeSite::print_free : TypeSite::print_out_free);
}

#define KELTA_KW(fn) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn))

PyObject* pack_in(PyObject* s, PyObject* a, PyObject* k) {
    return op_pack(s, a, k, NDR_IN, "|OO:__ndr_pack_in__");
}
PyObject* pack_out(PyObject* s, PyObject* a, PyObject* k) {
    return op_pack(s, a, k, NDR_OUT, "|OO:__ndr_pack_out__");
}
PyObject* unpack_in(PyObject* s, PyObject* a, PyObject* k) {
    return op_unpack(s, a, k, NDR_IN, "y#|OOO:__ndr_unpack_in__");
}
PyObject* unpack_out(PyObject* s, PyObject* a, PyObject* k) {
    return op_unpack(s, a, k, NDR_OUT, "y#|OOO:__ndr_unpack_out__");
}
PyObject* print_in(PyObject* s, PyObject*) {
    return op_print(s, NDR_IN, "_in");
}
PyObject* print_out(PyObject* s, PyObject*) {
    return op_print(s, NDR_OUT, "_out");
}

} // namespace

PyMethodDef* struct_ndr_methods() {
    return struct_methods;
}

const PyMethodDef operation_ndr_methods[6] = {
    {"__ndr_pack_in__", KELTA_KW(pack_in), METH_VARARGS | METH_KEYWORDS,
     "S.ndr_pack_in(object, bigendian=False, ndr64=False) -> blob\nNDR pack input"},
    {"__ndr_pack_out__", KELTA_KW(pack_out), METH_VARARGS | METH_KEYWORDS,
     "S.ndr_pack_out(object, bigendian=False, ndr64=False) -> blob\nNDR pack output"},
    {"__ndr_unpack_in__", KELTA_KW(unpack_in), METH_VARARGS | METH_KEYWORDS,
     "S.ndr_unpack_in(class, blob, bigendian=False, ndr64=False, allow_remaining=False) -> None\nNDR unpack "
     "input"},
    {"__ndr_unpack_out__", KELTA_KW(unpack_out), METH_VARARGS | METH_KEYWORDS,
     "S.ndr_unpack_out(class, blob, bigendian=False, ndr64=False, allow_remaining=False) -> None\nNDR unpack "
     "output"},
    {"__ndr_print_in__", print_in, METH_NOARGS, "S.ndr_print_in(object) -> None\nNDR print input"},
    {"__ndr_print_out__", print_out, METH_NOARGS, "S.ndr_print_out(object) -> None\nNDR print output"},
};

void register_interface(const char* module, const ndr_interface_table* table) {
    interfaces()[module] = table;
}

const ndr_interface_table* interface_of(const Type* op) {
    std::string module(op->py_name, strchr(op->py_name, '.') - op->py_name);
    auto it = interfaces().find(module);
    return it == interfaces().end() ? nullptr : it->second;
}

} // namespace kelta
