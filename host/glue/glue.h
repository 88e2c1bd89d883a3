// The Python RPC glue: union conversion through a union type's class methods, texts that
// may be null, and the connection objects of kelta.dcerpc.base.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <talloc.h>

// The Python value of the arm that `level` selects in the union record `in`.
PyObject* pyrpc_import_union(PyTypeObject* type, TALLOC_CTX* mem_ctx, int64_t level, const void* in,
                             const char* type_name);
// A new union record allocated in `mem_ctx`, filled from `in` at `level`; null with the
// union type's exception set.
void* pyrpc_export_union(PyTypeObject* type, TALLOC_CTX* mem_ctx, int64_t level, PyObject* in,
                         const char* type_name);
PyObject* PyString_FromStringOrNULL(const char* s);

// Static type objects start zeroed; this gives one its name and the reference that a
// static object always holds. A type object filled again keeps the references it has.
inline void claim_static_type(PyTypeObject* t, const char* name) {
    if (Py_REFCNT(t) == 0)
        Py_SET_REFCNT(t, 1);
    t->tp_name = name;
}

// A generic talloc object that stands for one union record of a known union type (and so
// carries that type beside the record); the only kind of object a union type's __import__
// reads.
PyObject* union_record_object(const void* union_type, TALLOC_CTX* mem_ctx, void* rec);
// The union record that `obj` stands for if it is one of `union_type`, else null.
void* union_record_of(PyObject* obj, const void* union_type);
bool glue_ready();
// Tells the glue which description a union type stands for.
void pyrpc_register_union(PyTypeObject* type, const void* description);
// The description a union type (or a subclass of one) stands for; null for any other type.
const void* union_description(PyTypeObject* type);
