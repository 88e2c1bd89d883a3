#include "librpc/gen_ndr/conventions/values.h"

#include "host/status/status.h"
#include "librpc/gen_ndr/conventions/arm_views.h"
#include "rows/storage.h"

#include <cstring>

namespace kelta {

bool int_from(PyObject* v, Kind k, uint64_t& out) {
    if (!PyLong_Check(v)) {
        PyErr_Format(PyExc_TypeError, "Expected type %s", PyLong_Type.tp_name);
        return false;
    }
    if (k == Kind::i32 || k == Kind::i64) {
        long long s = PyLong_AsLongLong(v);
        if (s == -1 && PyErr_Occurred())
            return false;
        if (k == Kind::i32 && (s < INT32_MIN || s > INT32_MAX)) {
            PyErr_Format(PyExc_OverflowError, "Expected type %s within range %lld - %lld, got %lld",
                         PyLong_Type.tp_name, (long long)INT32_MIN, (long long)INT32_MAX, s);
            return false;
        }
        out = uint64_t(s);
        return true;
    }
    unsigned long long u = PyLong_AsUnsignedLongLong(v);
    if (u == (unsigned long long)-1 && PyErr_Occurred())
        return false;
    uint64_t max = storage_max(k);
    if (u > max) {
        PyErr_Format(PyExc_OverflowError, "Expected type %s within range 0 - %llu, got %llu",
                     PyLong_Type.tp_name, (unsigned long long)max, u);
        return false;
    }
    out = u;
    return true;
}

PyObject* int_to(uint64_t v, Kind k) {
    switch (k) {
    case Kind::e16:
    case Kind::e8:
        return PyLong_FromUnsignedLong(v & 0xFFFF);
    case Kind::i32:
        return PyLong_FromLong(int32_t(v));
    case Kind::i64:
        return PyLong_FromLongLong(int64_t(v));
    default:
        return PyLong_FromUnsignedLongLong(v);
    }
}

bool status_from(PyObject* v, uint32_t& out) {
    // Out of the 32-bit range is out of a C long's range where a long has 32 bits: the same
    // error on every machine, whatever the size of the value.
    long s = PyLong_AsLong(v);
    if (s == -1 && PyErr_Occurred())
        return false;
    if (s != long(int32_t(s))) {
        PyErr_SetString(PyExc_OverflowError, "Python int too large to convert to C long");
        return false;
    }
    out = uint32_t(int32_t(s));
    return true;
}

PyObject* status_to(uint32_t code, Kind k) {
    bool nt = k == Kind::ntstatus;
    Ref number = Ref::steal(nt ? PyLong_FromUnsignedLong(code) : PyLong_FromLong(int32_t(code)));
    Ref text = Ref::steal(PyUnicode_FromString(nt ? get_friendly_nt_error_msg(code) : win_errstr(code)));
    return number && text ? PyTuple_Pack(2, number.get(), text.get()) : nullptr;
}

bool text_from(PyObject* v, TALLOC_CTX* ctx, bool none_ok, const char*& out) {
    if (v == Py_None && none_ok) {
        out = nullptr;
        return true;
    }
    Ref encoded;
    const char* s;
    if (PyUnicode_Check(v)) {
        encoded = Ref::steal(PyUnicode_AsEncodedString(v, "utf-8", "ignore"));
        if (!encoded) {
            PyErr_NoMemory();
            return false;
        }
        s = PyBytes_AS_STRING(encoded.get());
    } else if (PyBytes_Check(v)) {
        s = PyBytes_AS_STRING(v);
    } else {
        PyErr_Format(PyExc_TypeError, "Expected string or unicode object, got %s", Py_TYPE(v)->tp_name);
        return false;
    }
    char* copy = talloc_strdup(ctx, s);
    if (!copy) {
        PyErr_NoMemory();
        return false;
    }
    out = copy;
    return true;
}

PyObject* text_to(const char* s) {
    if (!s)
        Py_RETURN_NONE;
    return PyUnicode_DecodeUTF8(s, Py_ssize_t(strlen(s)), "ignore");
}

PyObject* wrap(PyTypeObject* py, TALLOC_CTX* ctx, void* rec) {
    return watched_view(reference_object(py, ctx, rec));
}

bool blob_from(PyObject* v, TALLOC_CTX* ctx, const char* name, DATA_BLOB& out) {
    if (!PyBytes_Check(v)) {
        PyErr_Format(PyExc_TypeError, "Expected bytes for a byte buffer, got %s", Py_TYPE(v)->tp_name);
        return false;
    }
    size_t n = size_t(PyBytes_GET_SIZE(v));
    auto* data = static_cast<uint8_t*>(talloc_named_const(ctx, n, name));
    if (!data) {
        PyErr_NoMemory();
        return false;
    }
    memcpy(data, PyBytes_AS_STRING(v), n);
    out = DATA_BLOB{data, n};
    return true;
}

} // namespace kelta
