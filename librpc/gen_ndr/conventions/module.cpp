#include "librpc/gen_ndr/conventions/module.h"

#include "host/glue/connection.h"
#include "librpc/gen_ndr/conventions/types.h"

#include <cstring>
#include <vector>

namespace kelta {

namespace {

// talloc's own base type, or a type derived from it in C. It is known by its name: the talloc
// module's attribute is the only way to it, for pytalloc as for us, and only the talloc module
// names a type so (a Python class cannot be the base of these types at all).
bool derives_from_talloc_base(PyTypeObject* t) {
    for (; t; t = t->tp_base)
        if (!(t->tp_flags & Py_TPFLAGS_HEAPTYPE) && strcmp(t->tp_name, "talloc.BaseObject") == 0)
            return true;
    return false;
}

// A fetched attribute must be a type of the kind its row says, or TypeError names it:
// - for records, the type that the records' own module made or a subclass, so that no record
//   is read as another;
// - for the connection base, a subclass of kelta.dcerpc.base's connection type;
// - for talloc's base, talloc's base type or a type derived from it that adds no fields and
//   wraps no record.
bool is_what_it_stands_for(const Fetch& f, const char* module, PyObject* got) {
    if (!PyType_Check(got)) {
        PyErr_Format(PyExc_TypeError, "%s.%s must be a type, not %s", module, f.attr, Py_TYPE(got)->tp_name);
        return false;
    }
    auto* type = reinterpret_cast<PyTypeObject*>(got);
    const Type* wraps = description_of(type);
    if (!f.described && f.base == Base::talloc) {
        if (derives_from_talloc_base(type) && !wraps &&
            type->tp_basicsize == Py_ssize_t(pytalloc_BaseObject_size()))
            return true;
        PyErr_Format(PyExc_TypeError,
                     "%s.%s must be talloc.BaseObject or a subclass of it that wraps no record, not %s",
                     module, f.attr, type->tp_name);
        return false;
    }
    PyTypeObject* expected = f.described ? type_made_for(f.described) : client_connection_type();
    if (!expected && PyErr_Occurred())
        return false;
    if (expected && PyType_IsSubtype(type, expected) && wraps == f.described)
        return true;
    if (expected)
        PyErr_Format(PyExc_TypeError, "%s.%s must be %s or a subclass of it, not %s", module, f.attr,
                     expected->tp_name, type->tp_name);
    else
        PyErr_Format(PyExc_TypeError, "%s.%s must be a type of %s records, not %s", module, f.attr,
                     f.described->name, type->tp_name);
    return false;
}

// A type object that an earlier start-up left unready is made again from nothing: a failed
// PyType_Ready may have left a dictionary, bases and an order of bases worked out from a base
// it is no longer given. The references others hold on the object stay.
void renew(PyTypeObject* py) {
    Py_CLEAR(py->tp_dict);
    Py_CLEAR(py->tp_bases);
    Py_CLEAR(py->tp_mro);
    Py_ssize_t refs = Py_REFCNT(py);
    *py = PyTypeObject{};
    Py_SET_REFCNT(py, refs);
}

void make(const TypeEntry& e, const ClientTypes* client, PyTypeObject* const (&bases)[3]) {
    renew(e.py);
    switch (e.base) {
    case Base::talloc:
        make_type(e.t, e.py);
        e.py->tp_basicsize = Py_ssize_t(pytalloc_BaseObject_size());
        break;
    case Base::connection:
        make_connection_type(e.py, *client);
        break;
    case Base::syntax:
        make_syntax_type(e.py, *client);
        e.py->tp_basicsize = Py_ssize_t(pytalloc_BaseObject_size());
        break;
    }
    e.py->tp_base = bases[int(e.base)];
    if (e.finish)
        e.finish(e.py);
}

// A constant or type that cannot be added is left out and start-up goes on: what was made for
// it is released and its error dropped, so that the module is not returned with one pending.
void add(PyObject* module, const char* name, PyObject* value) {
    if (!value || PyModule_AddObjectRef(module, name, value) < 0)
        PyErr_Clear();
}

} // namespace

PyObject* start_module(const ModuleMakeup& makeup) {
    std::vector<Ref> modules;
    for (const char* name : makeup.imports) {
        modules.push_back(Ref::steal(PyImport_ImportModule(name)));
        if (!modules.back())
            return nullptr; // the modules imported so far are released
    }
    PyTypeObject* bases[3] = {};
    ModuleTypes known;
    for (const Fetch& f : makeup.fetches) {
        PyObject* got = PyObject_GetAttrString(modules[f.module].get(), f.attr);
        if (got && !is_what_it_stands_for(f, makeup.imports[f.module], got))
            Py_CLEAR(got);
        // What an earlier run stored stays referenced: the types it readied may still use it.
        *f.into = reinterpret_cast<PyTypeObject*>(got);
        if (!got)
            return nullptr;
        if (f.base)
            bases[int(*f.base)] = *f.into;
        if (f.described)
            known[f.described] = *f.into;
    }
    if (!glue_ready())
        return nullptr;
    PyTypeObject* connection = nullptr;
    for (const TypeEntry& e : makeup.types) {
        if (!(e.py->tp_flags & Py_TPFLAGS_READY))
            make(e, makeup.client, bases);
        if (e.t)
            known[e.t] = e.py;
        if (e.base == Base::connection)
            connection = e.py;
    }
    for (const TypeEntry& e : makeup.types)
        if (e.t && !resolve_slots(e.t, known))
            return nullptr;
    for (const TypeEntry& e : makeup.types)
        if (PyType_Ready(e.py) < 0)
            return nullptr;
    if (connection && !PyInterface_AddNdrRpcMethods(connection, makeup.client->methods))
        return nullptr;
    PyObject* module = PyModule_Create2(makeup.def, 1013);
    if (!module)
        return nullptr;
    for (const Constant& c : makeup.constants) {
        Ref v = Ref::steal(c.is_signed ? PyLong_FromLong(int32_t(c.value))
                                       : PyLong_FromUnsignedLongLong(c.value));
        add(module, c.name, v.get());
    }
    for (const TypeEntry& e : makeup.types) {
        if (e.t)
            add(module, name_in_module(e.t), reinterpret_cast<PyObject*>(e.py));
        for (const char* name : e.names)
            if (name)
                add(module, name, reinterpret_cast<PyObject*>(e.py));
    }
    return module;
}

} // namespace kelta
