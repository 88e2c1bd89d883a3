// Reading and making talloc.BaseObject instances without a module look-up per access.
//
// pytalloc's accessors find the BaseObject type by importing the talloc module on every
// call, which costs more than the conversion itself. Start-up checks that pytalloc lays its
// objects out as below; if it does not, every access goes through pytalloc instead.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

extern "C" {
#include <pytalloc.h>
}

namespace kelta {

struct TallocObject {
    PyObject_HEAD TALLOC_CTX* talloc_ctx; // what the object owns or holds a reference on
    TALLOC_CTX* ptr_ctx;                  // the allocation that holds `ptr`
    void* ptr;
};

extern bool talloc_layout_known;

// Checks the layout once; false with an exception set when pytalloc cannot be used at all.
bool talloc_objects_ready();

// For objects known to be talloc.BaseObject instances (of our types, or type-checked).
inline TALLOC_CTX* ctx_of(PyObject* o) {
    return talloc_layout_known ? reinterpret_cast<TallocObject*>(o)->ptr_ctx : _pytalloc_get_mem_ctx(o);
}
inline void* ptr_of(PyObject* o) {
    return talloc_layout_known ? reinterpret_cast<TallocObject*>(o)->ptr : _pytalloc_get_ptr(o);
}

// pytalloc_reference_ex and pytalloc_steal for BaseObject subtypes.
PyObject* reference_object(PyTypeObject* type, TALLOC_CTX* ctx, void* ptr);
PyObject* steal_object(PyTypeObject* type, void* ptr);

} // namespace kelta
