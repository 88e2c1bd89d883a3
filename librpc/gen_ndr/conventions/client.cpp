#include "librpc/gen_ndr/conventions/client.h"

#include <cstring>
#include <deque>

namespace kelta {

const char* method_doc(const Type* op, const char* name) {
    static std::deque<std::string> docs; // a deque never moves what it holds
    return docs.emplace_back(call_doc(op, name)).c_str();
}

const char* name_in_module(const Type* t) {
    return std::strchr(t->py_name, '.') + 1;
}

void make_connection_type(PyTypeObject* py, const ClientTypes& c) {
    claim_static_type(py, c.name);
    py->tp_basicsize = connection_object_size();
    py->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    py->tp_doc = c.doc;
    py->tp_new = c.make;
}

void make_syntax_type(PyTypeObject* py, const ClientTypes& c) {
    claim_static_type(py, c.syntax_name);
    py->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    py->tp_doc = c.syntax_doc;
    py->tp_new = c.make_syntax;
}

} // namespace kelta
