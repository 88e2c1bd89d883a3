#include "librpc/gen_ndr/conventions/types.h"

#include "host/glue/glue.h"
#include "librpc/gen_ndr/conventions/members.h"
#include "librpc/gen_ndr/conventions/ndr_methods.h"
#include "librpc/gen_ndr/conventions/operations.h"
#include "librpc/gen_ndr/conventions/unions.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace kelta {

namespace {

// What a type points into, made once per description and kept for the process.
struct Made {
    PyTypeObject* py = nullptr; // the type made for the description
    std::vector<Slot> slots;
    std::vector<PyGetSetDef> getset; // structures and operations only
    std::string record_name;         // "struct <name>", or "union <name>"
    std::string scratch_name;        // the scratch context of its methods
};

std::unordered_map<const Type*, Made>& made() {
    static std::unordered_map<const Type*, Made> map;
    return map;
}
std::unordered_map<PyTypeObject*, const Type*>& by_python() {
    static std::unordered_map<PyTypeObject*, const Type*> map;
    return map;
}

Slot slot_for(const Type* t, const Member& m) {
    Slot s;
    s.owner = t;
    s.m = &m;
    s.op = t->shape == Shape::operation;
    s.count = integer_row(t, m.count);
    s.sw = integer_row(t, m.sw);
    s.name = m.name;
    s.param = s.op ? s.name.substr(s.name.find('.') + 1) : s.name;
    if (m.flags & F_RESULT) {
        s.attr = "result";
        s.doc = std::string("KORV-generated element of type ") + m.base;
    } else {
        s.attr = s.op ? s.name.substr(0, s.name.find('.')) + "_" + s.param : s.name;
        s.doc = std::string("KORV-generated element of base type ") + m.base;
    }
    // An operation's input rows have an argument's sites too (see make_packer).
    s.line = reserve_lines(s.op && (m.flags & F_IN) ? 2 * kRowSites : kRowSites);
    set_row_tags(s, t, s.line);
    s.array_name = "ARRAY: object->" + s.name;
    s.item_what = "PyList_GET_ITEM(value, " + s.param +
                  ((m.flags & (F_LIST_KEEP | F_CONFORMANT)) ? "_cntr_0)" : "_cntr_1)");
    return s;
}

PyObject* struct_new(PyTypeObject* type, PyObject*, PyObject*) {
    const Type* t = description_of(type);
    void* rec = new_record(t);
    if (!rec)
        return PyErr_NoMemory();
    PyObject* obj = steal_object(type, rec);
    if (!obj)
        talloc_free(rec);
    return obj;
}

Made& tables_of(const Type* t, PyTypeObject* py) {
    auto [it, fresh] = made().try_emplace(t);
    Made& m = it->second;
    if (!fresh)
        return m;
    m.py = py;
    m.slots.reserve(t->count);
    for (uint16_t i = 0; i < t->count; ++i)
        m.slots.push_back(slot_for(t, t->members[i]));
    if (t->shape == Shape::union_)
        return m;
    for (Slot& s : m.slots)
        m.getset.push_back({s.attr.c_str(), get_attribute, set_attribute, s.doc.c_str(), &s});
    m.getset.push_back({});
    return m;
}

} // namespace

void* new_record(const Type* t) {
    return _talloc_zero(nullptr, t->size, record_name(t));
}

const char* record_name(const Type* t) {
    return made().at(t).record_name.c_str();
}

const char* scratch_name(const Type* t) {
    return made().at(t).scratch_name.c_str();
}

const Type* description_of(PyTypeObject* py) {
    for (; py; py = py->tp_base) {
        auto it = by_python().find(py);
        if (it != by_python().end())
            return it->second;
    }
    return nullptr;
}

PyTypeObject* type_made_for(const Type* t) {
    auto it = made().find(t);
    return it == made().end() ? nullptr : it->second.py;
}

const Slot* slots_of(const Type* t) {
    return made().at(t).slots.data();
}

void make_type(const Type* t, PyTypeObject* py) {
    Made& m = tables_of(t, py);
    by_python()[py] = t;
    claim_static_type(py, t->py_name);
    reserve_type_lines(t);
    m.record_name = std::string(t->shape == Shape::union_ ? "union " : "struct ") + t->name;
    m.scratch_name = std::string("talloc_new: ") + type_tag(t, TypeSite::pack_scratch);
    py->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    if (t->shape == Shape::union_) {
        make_union_type(t, py);
        return;
    }
    py->tp_getset = m.getset.data();
    if (t->shape == Shape::operation) {
        make_operation_type(t, py);
        return;
    }
    py->tp_new = struct_new;
    if (t->flags & T_PUBLIC)
        py->tp_methods = struct_ndr_methods();
}

bool resolve_slots(const Type* t, const ModuleTypes& types) {
    for (Slot& s : made().at(t).slots) {
        const Type* target = s.m->type;
        if (!target)
            continue;
        auto it = types.find(target);
        s.py = it != types.end() ? it->second : type_made_for(target);
        if (!s.py) {
            PyErr_Format(PyExc_SystemError, "%s.%s holds a %s, for which no Python type is known", t->name,
                         s.m->name, target->name);
            return false;
        }
    }
    return true;
}

} // namespace kelta
