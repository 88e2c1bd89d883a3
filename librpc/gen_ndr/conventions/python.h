// The one owning handle for Python references, and the few error helpers every rule uses.
// Errors cross into Python only through these, so each message is worded once.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "host/glue/talloc_object.h"

#include <utility>

namespace kelta {

// An owned (strong) reference. `steal` adopts a new reference; `borrow` takes one more.
class Ref {
  public:
    Ref() = default;
    static Ref steal(PyObject* o) { return Ref(o); }
    static Ref borrow(PyObject* o) {
        Py_XINCREF(o);
        return Ref(o);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& r) noexcept : o_(std::exchange(r.o_, nullptr)) {}
    Ref& operator=(Ref&& r) noexcept {
        std::swap(o_, r.o_);
        return *this;
    }
    ~Ref() { Py_XDECREF(o_); }
    PyObject* get() const { return o_; }
    PyObject* release() { return std::exchange(o_, nullptr); }
    explicit operator bool() const { return o_ != nullptr; }

  private:
    explicit Ref(PyObject* o) : o_(o) {}
    PyObject* o_ = nullptr;
};

// "<tag>: Expected type '<expected>' for '<what>' of type '<actual>'"
void type_error(const char* tag, const char* expected, const char* what, PyObject* value);
void delete_error(const char* prefix, const char* name); // AttributeError "Cannot delete NDR object: ..."
void runtime_ndr_error(int code);                        // RuntimeError (code, text)
bool is_type(PyObject* value, PyTypeObject* type);       // instance of type or a subclass

} // namespace kelta
