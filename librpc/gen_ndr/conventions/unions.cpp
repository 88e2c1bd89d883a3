#include "librpc/gen_ndr/conventions/unions.h"

#include "host/glue/glue.h"
#include "librpc/gen_ndr/conventions/arm_views.h"
#include "librpc/gen_ndr/conventions/ownership.h"
#include "librpc/gen_ndr/conventions/types.h"
#include "librpc/gen_ndr/conventions/values.h"

#include <cstring>
#include <string>

namespace kelta {

namespace {

const Type* described(PyObject* cls);

// The Python type of arm `m`'s record, as the union's module sees it.
PyTypeObject* arm_type(const Type* u, const Member& m) {
    return slots_of(u)[&m - u->members].py;
}

PyObject* read_arm(const Type* u, TALLOC_CTX* ctx, void* rec, const Member& m) {
    void* f = static_cast<char*>(rec) + m.offset;
    switch (m.kind) {
    case Kind::text:
        if (m.flags & F_REQUIRED)
            return PyString_FromStringOrNULL(*static_cast<const char**>(f));
        return text_to(*static_cast<const char**>(f));
    case Kind::intref: {
        const void* cell = load<const void*>(f);
        if (!cell)
            Py_RETURN_NONE;
        return int_to(load_int(m.item, cell), m.item);
    }
    case Kind::embedded:
        return arm_view(arm_type(u, m), u, ctx, rec, int(&m - u->members));
    case Kind::pointer: {
        auto& p = *static_cast<Ptr<void>*>(f);
        if (!p.p)
            Py_RETURN_NONE;
        return wrap(arm_type(u, m), p.owner, p.p);
    }
    default:
        return int_to(load_int(m.kind, f), m.kind);
    }
}

// Fills arm `m` of the new union record `rec` (its own allocation) from `value`. What the arm
// points to is linked from the record itself, so it stays whole whoever else goes.
bool write_arm(const Type* u, void* rec, const Member& m, PyObject* value) {
    void* f = static_cast<char*>(rec) + m.offset;
    int arm = int(&m - u->members);
    switch (m.kind) {
    case Kind::text: {
        const char* copy;
        if (!text_from(value, rec, !(m.flags & F_REQUIRED), copy))
            return false;
        *static_cast<const char**>(f) = copy;
        return true;
    }
    case Kind::intref: {
        if (value == Py_None)
            return true;
        uint64_t v;
        if (!int_from(value, m.item, v))
            return false;
        void* cell = talloc_size(rec, int_storage(m.item));
        if (!cell) {
            PyErr_NoMemory();
            return false;
        }
        talloc_set_name_const(cell, arm_tag(u, arm, ArmSite::cell));
        store_int(m.item, cell, v);
        store(f, cell);
        return true;
    }
    case Kind::embedded:
    case Kind::pointer: {
        if (m.kind == Kind::pointer && value == Py_None)
            return true;
        PyTypeObject* py = arm_type(u, m);
        if (!is_type(value, py)) {
            type_error(arm_tag(u, arm, ArmSite::type_test), py->tp_name, "in", value);
            return false;
        }
        const char* tag = arm_tag(u, arm, ArmSite::reference);
        bool ok = m.kind == Kind::embedded ? copy_by_value(rec, f, ptr_of(value), m.type, tag)
                                           : link_one(rec, ctx_of(value), tag);
        if (!ok)
            return false;
        if (m.kind == Kind::pointer) {
            *static_cast<Ptr<void>*>(f) = {ptr_of(value), ctx_of(value)};
            aimed_at(ptr_of(value), ctx_of(value));
        }
        return true;
    }
    default: {
        uint64_t v;
        if (!int_from(value, m.kind, v))
            return false;
        store_int(m.kind, f, v);
        return true;
    }
    }
}

// The arguments (mem_ctx, level, in) of both class methods; null for a parse error or a
// mem_ctx that stands for no talloc memory.
const Type* class_arguments(PyObject* cls, PyObject* args, PyObject* kwargs, const char* format,
                            PyObject*& py_ctx, int& level, PyObject*& py_in) {
    static const char* kwlist[] = {"mem_ctx", "level", "in", nullptr};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, const_cast<char**>(kwlist), &py_ctx, &level,
                                     &py_in))
        return nullptr;
    if (!_pytalloc_get_ptr(py_ctx)) {
        PyErr_SetString(PyExc_TypeError, "mem_ctx is NULL)!");
        return nullptr;
    }
    return described(cls);
}

// The arm that `level` selects in union record `rec` of union `u`; an arm held in place is
// shown with `ctx`, the allocation that holds the record.
PyObject* import_arm(const Type* u, TALLOC_CTX* ctx, void* rec, int level) {
    // The arm packing would send, or its refusal. Reading claims nothing: a view of an arm held
    // in place shares the union's memory, and a write through it makes that arm the one the
    // record holds (arm_views.h).
    int held = kEmptyArm;
    int slot = shown_arm(u, level, rec, &held);
    if (slot == kNoArm) {
        PyErr_SetString(PyExc_TypeError, "unknown union level");
        return nullptr;
    }
    if (slot == kConflict) {
        PyErr_Format(PyExc_TypeError, "union %s holds its %s arm, not the %s arm of level %d", u->name,
                     u->members[held].name, u->members[level_slot(u, level)].name, level);
        return nullptr;
    }
    if (slot == kEmptyArm)
        Py_RETURN_NONE;
    return read_arm(u, ctx, rec, u->members[slot]);
}

PyObject* union_import(PyObject* cls, PyObject* args, PyObject* kwargs) {
    PyObject *py_ctx, *py_in;
    int level;
    const Type* u = class_arguments(cls, args, kwargs, "OiO:import", py_ctx, level, py_in);
    if (!u)
        return nullptr;
    void* rec = union_record_of(py_in, u);
    if (!rec) {
        PyErr_Format(PyExc_TypeError, "in needs to be a pointer to union %s!", u->name);
        return nullptr;
    }
    // The record object knows the allocation that holds the union record: `mem_ctx` may be
    // any object, and may go first.
    return import_arm(u, ctx_of(py_in), rec, level);
}

PyObject* union_export(PyObject* cls, PyObject* args, PyObject* kwargs) {
    PyObject *py_ctx, *py_in;
    int level;
    const Type* u = class_arguments(cls, args, kwargs, "OiO:export", py_ctx, level, py_in);
    if (!u)
        return nullptr;
    void* rec = _talloc_zero(_pytalloc_get_mem_ctx(py_ctx), u->size, record_name(u));
    if (!rec)
        return PyErr_NoMemory();
    auto discard = [&] { _talloc_free(rec, type_tag(u, TypeSite::export_free)); };
    int slot = level_slot(u, level);
    if (slot == kNoArm) {
        discard();
        PyErr_SetString(PyExc_TypeError, "invalid union level value");
        return nullptr;
    }
    if (slot >= 0) {
        if (!write_arm(u, rec, u->members[slot], py_in)) {
            discard();
            return nullptr;
        }
        mark_arm(rec, slot);
    }
    PyObject* obj = union_record_object(u, rec, rec);
    if (!obj)
        discard();
    return obj;
}

PyObject* union_new(PyTypeObject* type, PyObject*, PyObject*) {
    PyErr_Format(PyExc_TypeError, "New %s Objects are not supported", type->tp_name);
    return nullptr;
}

PyMethodDef union_methods[] = {
    {"__import__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(union_import)),
     METH_VARARGS | METH_KEYWORDS | METH_CLASS, "T.__import__(mem_ctx, level, in) => ret."},
    {"__export__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(union_export)),
     METH_VARARGS | METH_KEYWORDS | METH_CLASS, "T.__export__(mem_ctx, level, in) => ret."},
    {nullptr, nullptr, 0, nullptr}};

// Whether `cls` stands for union `u` and reads its arms with union_import: not so for a
// class whose __import__ is replaced, which must be called as a method.
bool imports_directly(PyTypeObject* cls, const Type* u) {
    static PyObject* name = PyUnicode_InternFromString("__import__");
    if (!name) {
        PyErr_Clear();
        return false;
    }
    PyObject* d = _PyType_Lookup(cls, name);
    return d && Py_IS_TYPE(d, &PyClassMethodDescr_Type) &&
           reinterpret_cast<PyMethodDescrObject*>(d)->d_method == &union_methods[0] &&
           union_description(cls) == u;
}

const Type* described(PyObject* cls) {
    return static_cast<const Type*>(union_description(reinterpret_cast<PyTypeObject*>(cls)));
}

} // namespace

PyObject* import_union(const Slot& s, TALLOC_CTX* mem_ctx, int64_t level, const void* rec) {
    // A union type whose __import__ is still ours is read without the method call, with what
    // the call would be given: the level as the C int it crosses as, the record in mem_ctx.
    if (imports_directly(s.py, s.m->type)) {
        if (!mem_ctx) {
            PyErr_SetString(PyExc_TypeError, "mem_ctx is NULL)!");
            return nullptr;
        }
        return import_arm(s.m->type, mem_ctx, const_cast<void*>(rec), int32_t(level));
    }
    return pyrpc_import_union(s.py, mem_ctx, level, rec, record_name(s.m->type));
}

void* export_union(const Slot& s, TALLOC_CTX* mem_ctx, int64_t level, PyObject* value) {
    return pyrpc_export_union(s.py, mem_ctx, level, value, record_name(s.m->type));
}

void make_union_type(const Type* u, PyTypeObject* py) {
    py->tp_methods = union_methods;
    py->tp_new = union_new;
    pyrpc_register_union(py, u);
}

} // namespace kelta
