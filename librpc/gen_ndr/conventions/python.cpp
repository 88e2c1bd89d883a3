#include "librpc/gen_ndr/conventions/python.h"

#include "host/ndr/ndr.h"

namespace kelta {

void type_error(const char* tag, const char* expected, const char* what, PyObject* value) {
    PyErr_Format(PyExc_TypeError, "%s: Expected type '%s' for '%s' of type '%s'", tag, expected, what,
                 Py_TYPE(value)->tp_name);
}

void delete_error(const char* prefix, const char* name) {
    PyErr_Format(PyExc_AttributeError, "Cannot delete NDR object: %s%s", prefix, name);
}

void runtime_ndr_error(int code) {
    PyErr_SetObject(PyExc_RuntimeError,
                    Ref::steal(Py_BuildValue("(is)", code, ndr_map_error2string(code))).get());
}

bool is_type(PyObject* value, PyTypeObject* type) {
    return type && PyObject_TypeCheck(value, type);
}

} // namespace kelta
