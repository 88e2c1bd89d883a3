#include "librpc/gen_ndr/siblings/text_forms.h"

#include "librpc/gen_ndr/conventions/types.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace kelta {

namespace {

newfunc plain_new[3];

// A new record from the optional text argument; no argument gives the zero record.
template <int Which, class Parse>
PyObject* text_new(PyTypeObject* type, PyObject* args, PyObject* kwargs, Parse parse) {
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "|z", &text))
        return nullptr;
    (void)kwargs;
    PyObject* obj = plain_new[Which](type, args, kwargs);
    if (!obj || !text)
        return obj;
    if (!parse(obj, text)) {
        Py_DECREF(obj);
        return nullptr;
    }
    return obj;
}

PyObject* guid_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return text_new<0>(type, args, kwargs, [](PyObject* obj, const char* text) {
        if (guid_from_text(text, *static_cast<GUID*>(ptr_of(obj))))
            return true;
        PyErr_Format(PyExc_ValueError, "not a GUID: '%s'", text);
        return false;
    });
}

PyObject* sid_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return text_new<1>(type, args, kwargs, [](PyObject* obj, const char* text) {
        if (sid_from_text(text, *static_cast<dom_sid*>(ptr_of(obj))))
            return true;
        PyErr_Format(PyExc_ValueError, "not a SID: '%s'", text);
        return false;
    });
}

PyObject* string_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return text_new<2>(type, args, kwargs, [](PyObject* obj, const char* text) {
        char* copy = talloc_strdup(ctx_of(obj), text);
        if (!copy)
            PyErr_NoMemory();
        static_cast<lsa_String*>(ptr_of(obj))->string = copy;
        return copy != nullptr;
    });
}

PyObject* guid_str(PyObject* self) {
    return PyUnicode_FromString(guid_to_text(*static_cast<GUID*>(ptr_of(self))).c_str());
}
PyObject* sid_str(PyObject* self) {
    return PyUnicode_FromString(sid_to_text(*static_cast<dom_sid*>(ptr_of(self))).c_str());
}
PyObject* string_str(PyObject* self) {
    const char* s = static_cast<lsa_String*>(ptr_of(self))->string;
    return PyUnicode_DecodeUTF8(s ? s : "", Py_ssize_t(s ? strlen(s) : 0), "ignore");
}

// Equal by value: the texts compare, so unused sub-authorities never matter.
PyObject* by_text_compare(PyObject* a, PyObject* b, int op) {
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(a)->tp_str != Py_TYPE(b)->tp_str)
        Py_RETURN_NOTIMPLEMENTED;
    Ref sa = Ref::steal(PyObject_Str(a)), sb = Ref::steal(PyObject_Str(b));
    if (!sa || !sb)
        return nullptr;
    return PyObject_RichCompare(sa.get(), sb.get(), op);
}

Py_hash_t by_text_hash(PyObject* self) {
    Ref s = Ref::steal(PyObject_Str(self));
    return s ? PyObject_Hash(s.get()) : -1;
}

} // namespace

void add_guid_forms(PyTypeObject* guid) {
    plain_new[0] = guid->tp_new;
    guid->tp_new = guid_new;
    guid->tp_str = guid_str;
    guid->tp_richcompare = by_text_compare;
    guid->tp_hash = by_text_hash;
}

void add_sid_forms(PyTypeObject* sid) {
    plain_new[1] = sid->tp_new;
    sid->tp_new = sid_new;
    sid->tp_str = sid_str;
    sid->tp_richcompare = by_text_compare;
    sid->tp_hash = by_text_hash;
}

void add_string_forms(PyTypeObject* string) {
    plain_new[2] = string->tp_new; // the same for both: every structure's constructor
    string->tp_new = string_new;
    string->tp_str = string_str;
}

} // namespace kelta
