#include "librpc/gen_ndr/conventions/module.h"

#include "host/glue/connection.h"
#include "librpc/gen_ndr/conventions/types.h"

#include <vector>

namespace kelta {

namespace {

PyTypeObject* fetch_type(PyObject* module, const char* attr) {
    return reinterpret_cast<PyTypeObject*>(PyObject_GetAttrString(module, attr));
}

} // namespace

PyObject* start_module(const ModuleMakeup& makeup) {
    std::vector<Ref> modules;
    for (int i = 0; i < makeup.n_imports; ++i) {
        modules.push_back(Ref::steal(PyImport_ImportModule(makeup.imports[i])));
        if (!modules.back())
            return nullptr; // the modules imported so far are released
    }
    for (int i = 0; i < makeup.n_fetches; ++i) {
        const Fetch& f = makeup.fetches[i];
        *f.into = fetch_type(modules[f.module].get(), f.attr);
        if (!*f.into)
            return nullptr;
        if (f.described)
            const_cast<Type*>(f.described)->py = *f.into;
    }
    if (!glue_ready())
        return nullptr;
    Ref talloc_base = Ref::steal(PyObject_GetAttrString(modules[makeup.talloc_import].get(), "BaseObject"));
    if (!talloc_base)
        return nullptr;
    Ref connection_base, syntax_base;
    if (makeup.base_import >= 0) {
        connection_base =
            Ref::steal(PyObject_GetAttrString(modules[makeup.base_import].get(), "ClientConnection"));
        if (!connection_base)
            return nullptr;
    }
    if (makeup.misc_import >= 0) {
        syntax_base = Ref::steal(PyObject_GetAttrString(modules[makeup.misc_import].get(), "ndr_syntax_id"));
        if (!syntax_base)
            return nullptr;
    }
    for (int i = 0; i < makeup.n_types; ++i) {
        const TypeEntry& e = makeup.types[i];
        if (e.t)
            make_type(e.t, e.py);
        switch (e.base) {
        case Base::talloc:
            e.py->tp_base = reinterpret_cast<PyTypeObject*>(talloc_base.get());
            e.py->tp_basicsize = Py_ssize_t(pytalloc_BaseObject_size());
            break;
        case Base::connection:
            e.py->tp_base = reinterpret_cast<PyTypeObject*>(connection_base.get());
            break;
        case Base::syntax:
            e.py->tp_base = reinterpret_cast<PyTypeObject*>(syntax_base.get());
            e.py->tp_basicsize = Py_ssize_t(pytalloc_BaseObject_size());
            break;
        }
    }
    if (makeup.prepare)
        makeup.prepare();
    for (int i = 0; i < makeup.n_types; ++i)
        if (PyType_Ready(makeup.types[i].py) < 0)
            return nullptr;
    if (makeup.connection && !PyInterface_AddNdrRpcMethods(makeup.connection, makeup.methods()))
        return nullptr;
    PyObject* module = PyModule_Create2(makeup.def, 1013);
    if (!module)
        return nullptr;
    for (int i = 0; i < makeup.n_constants; ++i) {
        const Constant& c = makeup.constants[i];
        PyObject* v = c.is_signed ? PyLong_FromLong(int32_t(c.value)) : PyLong_FromUnsignedLongLong(c.value);
        if (PyModule_AddObject(module, c.name, v) < 0)
            Py_XDECREF(v);
    }
    for (int i = 0; i < makeup.n_types; ++i)
        for (const char* name : makeup.types[i].names) {
            if (!name)
                continue;
            Py_INCREF(makeup.types[i].py);
            if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(makeup.types[i].py)) < 0)
                Py_DECREF(makeup.types[i].py);
        }
    return module;
}

} // namespace kelta
