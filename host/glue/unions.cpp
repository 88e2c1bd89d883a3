#include "host/glue/glue.h"
#include "host/glue/talloc_object.h"

extern "C" {
#include <pytalloc.h>
}

#include <cstring>
#include <unordered_map>

namespace {

PyTypeObject union_record_type = {};
Py_ssize_t type_field_offset;

const void*& type_field(PyObject* obj) {
    return *reinterpret_cast<const void**>(reinterpret_cast<char*>(obj) + type_field_offset);
}

// The class methods take their level as a C int: a switch value held in 32 bits crosses as
// its signed reading.
PyObject* level_object(int64_t level) {
    return PyLong_FromLong(int32_t(level));
}

// An exported union record is a generic talloc object; pytalloc offers no accessor for that
// type, so it is read off one such object.
PyTypeObject* generic_object_type() {
    TALLOC_CTX* probe = talloc_named_const(nullptr, 0, "generic object probe");
    if (!probe) {
        PyErr_NoMemory();
        return nullptr;
    }
    PyObject* obj = pytalloc_GenericObject_reference_ex(probe, probe);
    PyTypeObject* type = obj ? Py_TYPE(obj) : nullptr;
    Py_XDECREF(obj);
    talloc_free(probe);
    return type;
}

} // namespace

static std::unordered_map<PyTypeObject*, const void*>& descriptions() {
    static std::unordered_map<PyTypeObject*, const void*> map;
    return map;
}

const void* union_description(PyTypeObject* type) {
    // A subclass of a union type stands for the union it derives from, in both directions.
    for (PyTypeObject* t = type; t; t = t->tp_base)
        if (auto it = descriptions().find(t); it != descriptions().end())
            return it->second;
    return nullptr;
}

bool glue_ready() {
    if (!kelta::talloc_objects_ready())
        return false;
    if (union_record_type.tp_flags & Py_TPFLAGS_READY)
        return true;
    PyTypeObject* generic = generic_object_type();
    if (!generic)
        return false;
    claim_static_type(&union_record_type, "kelta.union_record");
    type_field_offset = generic->tp_basicsize;
    union_record_type.tp_base = generic;
    union_record_type.tp_basicsize = type_field_offset + Py_ssize_t(sizeof(void*));
    union_record_type.tp_flags = Py_TPFLAGS_DEFAULT;
    union_record_type.tp_doc = "A union record of one union type.";
    return PyType_Ready(&union_record_type) == 0;
}

PyObject* union_record_object(const void* union_type, TALLOC_CTX* mem_ctx, void* rec) {
    PyObject* obj = kelta::reference_object(&union_record_type, mem_ctx, rec);
    if (obj)
        type_field(obj) = union_type;
    return obj;
}

void* union_record_of(PyObject* obj, const void* union_type) {
    if (Py_TYPE(obj) != &union_record_type || type_field(obj) != union_type)
        return nullptr;
    return kelta::ptr_of(obj);
}

// Stored text may hold any bytes (a peer's, or bytes written as such): it reads as the other
// text members do, dropping what is not UTF-8, so reading never raises.
PyObject* PyString_FromStringOrNULL(const char* s) {
    if (!s)
        Py_RETURN_NONE;
    return PyUnicode_DecodeUTF8(s, Py_ssize_t(strlen(s)), "ignore");
}

void pyrpc_register_union(PyTypeObject* type, const void* description) {
    descriptions()[type] = description;
}

PyObject* pyrpc_import_union(PyTypeObject* type, TALLOC_CTX* mem_ctx, int64_t level, const void* in,
                             const char* type_name) {
    (void)type_name; // the record object carries its union type
    PyObject* ctx_obj = pytalloc_GenericObject_reference_ex(mem_ctx, mem_ctx);
    if (!ctx_obj)
        return nullptr;
    PyObject* in_obj = union_record_object(union_description(type), mem_ctx, const_cast<void*>(in));
    PyObject* lvl = level_object(level);
    PyObject* ret = nullptr;
    if (in_obj && lvl)
        ret =
            PyObject_CallMethod(reinterpret_cast<PyObject*>(type), "__import__", "OOO", ctx_obj, lvl, in_obj);
    Py_XDECREF(lvl);
    Py_XDECREF(in_obj);
    Py_DECREF(ctx_obj);
    return ret;
}

void* pyrpc_export_union(PyTypeObject* type, TALLOC_CTX* mem_ctx, int64_t level, PyObject* in,
                         const char* type_name) {
    PyObject* ctx_obj = pytalloc_GenericObject_reference_ex(mem_ctx, mem_ctx);
    if (!ctx_obj)
        return nullptr;
    PyObject* lvl = level_object(level);
    PyObject* ret =
        lvl ? PyObject_CallMethod(reinterpret_cast<PyObject*>(type), "__export__", "OOO", ctx_obj, lvl, in)
            : nullptr;
    Py_XDECREF(lvl);
    Py_DECREF(ctx_obj);
    if (!ret)
        return nullptr;
    void* rec = union_record_of(ret, union_description(type));
    Py_DECREF(ret); // the record lives in mem_ctx
    if (!rec)
        PyErr_Format(PyExc_TypeError, "%s: __export__ returned no union record", type_name);
    return rec;
}
