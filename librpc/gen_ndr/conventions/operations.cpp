#include "librpc/gen_ndr/conventions/operations.h"

#include "librpc/gen_ndr/conventions/ndr_methods.h"
#include "librpc/gen_ndr/conventions/types.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kelta {

namespace {

struct OpMethods {
    std::string opnum_doc;
    std::vector<PyMethodDef> methods;
    // The allocation name of each row's preallocated target (empty: the row starts null),
    // made once so that a new record sets constant names instead of formatting them.
    std::vector<std::string> targets;
};

std::unordered_map<const Type*, OpMethods>& op_methods() {
    static std::unordered_map<const Type*, OpMethods> map;
    return map;
}

const char* cell_name(Kind item) {
    switch (item) {
    case Kind::u8:
        return "uint8_t";
    case Kind::u16:
        return "uint16_t";
    case Kind::u64:
    case Kind::hyper:
        return "uint64_t";
    default:
        return "uint32_t";
    }
}

std::string target_name(const Member& m) {
    bool required = (m.flags & F_REQUIRED) != 0;
    switch (m.kind) {
    case Kind::pointer:
        return required ? std::string("struct ") + m.type->name : std::string();
    case Kind::unionref:
        return std::string("union ") + m.type->name;
    case Kind::intref:
        return m.item == Kind::e16 || m.item == Kind::e8 || (m.flags & F_ENUM) ? std::string("enum ") + m.base
                                                                               : cell_name(m.item);
    case Kind::ptrcell:
        return std::string("struct ") + m.type->name + " *";
    case Kind::array:
        if (!required)
            return std::string();
        return m.type ? std::string("struct ") + m.type->name : cell_name(m.item);
    default:
        return std::string();
    }
}

PyObject* opnum(PyObject* cls, PyObject*) {
    return PyLong_FromUnsignedLong(description_of(reinterpret_cast<PyTypeObject*>(cls))->opnum);
}

PyObject* operation_new(PyTypeObject* type, PyObject*, PyObject*) {
    const Type* t = description_of(type);
    void* rec = new_record(t);
    if (!rec)
        return PyErr_NoMemory();
    PyObject* obj = steal_object(type, rec);
    if (!obj) {
        talloc_free(rec);
        return nullptr;
    }
    if (!preallocate(t, ctx_of(obj), ptr_of(obj))) {
        Py_DECREF(obj);
        return PyErr_NoMemory();
    }
    return obj;
}

} // namespace

bool preallocate(const Type* op, TALLOC_CTX* ctx, void* rec) {
    const std::vector<std::string>& names = op_methods().at(op).targets;
    for (uint16_t i = 0; i < op->count; ++i) {
        if (names[i].empty())
            continue;
        const Member& m = op->members[i];
        void* f = static_cast<char*>(rec) + m.offset;
        size_t size = m.kind == Kind::pointer || m.kind == Kind::unionref ? m.type->size
                      : m.kind == Kind::intref                            ? m.extent
                      : m.kind == Kind::ptrcell                           ? sizeof(Ptr<void>)
                                                                          : m.size;
        void* p = _talloc_zero(ctx, size, names[i].c_str());
        if (!p)
            return false;
        if (m.kind == Kind::pointer)
            *static_cast<Ptr<void>*>(f) = {p, p};
        else if (m.kind == Kind::array)
            static_cast<Array<void>*>(f)->p = p;
        else
            *static_cast<void**>(f) = p;
    }
    return true;
}

void make_operation_type(const Type* op, PyTypeObject* py) {
    // Made once: a type filled again after a failed start-up points into the same table.
    OpMethods& om = op_methods()[op];
    if (om.methods.empty()) {
        char hex[8];
        snprintf(hex, sizeof hex, "%02x", op->opnum);
        om.opnum_doc =
            std::string(op->py_name) + ".opnum() -> " + std::to_string(op->opnum) + " (0x" + hex + ") ";
        om.methods.push_back({"opnum", opnum, METH_NOARGS | METH_CLASS, om.opnum_doc.c_str()});
        for (const PyMethodDef& m : operation_ndr_methods)
            om.methods.push_back(m);
        om.methods.push_back({nullptr, nullptr, 0, nullptr});
        for (uint16_t i = 0; i < op->count; ++i)
            om.targets.push_back(target_name(op->members[i]));
    }
    py->tp_methods = om.methods.data();
    py->tp_new = operation_new;
}

} // namespace kelta
