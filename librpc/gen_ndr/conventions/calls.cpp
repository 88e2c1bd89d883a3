// Client calls: the argument packer and the result unpacker of every operation, driven by
// the same rows as its operation record type.
#include "librpc/gen_ndr/conventions/members.h"
#include "librpc/gen_ndr/conventions/operations.h"
#include "librpc/gen_ndr/conventions/types.h"
#include "librpc/gen_ndr/conventions/values.h"

#include "host/glue/connection.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace kelta {

namespace {

// What packing needs of one operation, made on its first call.
struct Packer {
    std::vector<Slot> inputs; // every input row, the hidden length ones included
    std::vector<std::string> names;
    std::vector<char*> kwlist;
    std::string format;
};

Packer make_packer(const Type* op) {
    Packer p;
    const Slot* slots = slots_of(op);
    for (uint16_t i = 0; i < op->count; ++i) {
        if (!(op->members[i].flags & F_IN))
            continue;
        Slot s = slots[i];
        set_row_tags(s, op, s.line + kRowSites);
        s.value_name = "py_" + s.param;
        s.array_name = "ARRAY: r->in." + s.param;
        s.item_what = "PyList_GET_ITEM(py_" + s.param + ", " + s.param +
                      ((s.m->flags & (F_LIST_KEEP | F_CONFORMANT)) ? "_cntr_0)" : "_cntr_1)");
        p.inputs.push_back(std::move(s));
        if (!(op->members[i].flags & F_HIDDEN))
            p.names.push_back(p.inputs.back().param);
    }
    for (auto& n : p.names)
        p.kwlist.push_back(n.data());
    p.kwlist.push_back(nullptr);
    p.format = std::string(p.names.size(), 'O') + ":" + op->name;
    return p;
}

Packer& packer_of(const Type* op) {
    static std::unordered_map<const Type*, Packer> map;
    auto it = map.find(op);
    if (it == map.end())
        it = map.emplace(op, make_packer(op)).first;
    return it->second;
}

// The list argument that a hidden length parameter counts.
PyObject* counted_list(const Packer& p, const Slot& length, PyObject* const* values) {
    size_t v = 0;
    for (const Slot& s : p.inputs) {
        if (s.m->flags & F_HIDDEN)
            continue;
        if (s.count == length.m)
            return values[v];
        ++v;
    }
    return nullptr;
}

bool raise_status(const Member& result, uint32_t code) {
    bool failed = result.kind == Kind::ntstatus ? (code & 0xC0000000u) == 0xC0000000u : code != 0;
    if (failed)
        raise_kelta_error(result.kind == Kind::ntstatus ? "NTSTATUSError" : "WERRORError",
                          status_to(code, result.kind));
    return failed;
}

} // namespace

bool pack_arguments(const Type* op, PyObject* args, PyObject* kwargs, void* rec) {
    Packer& p = packer_of(op);
    // The format consumes one target per parameter; the rest are not touched. The rows of
    // every operation are held to kMaxParameters when they compile.
    static_assert(kMaxParameters == 16, "the parser below is given sixteen targets");
    PyObject* values[kMaxParameters] = {};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, p.format.c_str(), p.kwlist.data(), &values[0], &values[1],
                                     &values[2], &values[3], &values[4], &values[5], &values[6], &values[7],
                                     &values[8], &values[9], &values[10], &values[11], &values[12],
                                     &values[13], &values[14], &values[15]))
        return false;
    size_t v = 0;
    for (const Slot& s : p.inputs) {
        if (s.m->flags & F_HIDDEN) {
            PyObject* list = counted_list(p, s, values);
            uint64_t n = list && PyList_Check(list) ? uint64_t(PyList_GET_SIZE(list)) : 0;
            store_int(s.m->kind, static_cast<char*>(rec) + s.m->offset, n);
            continue;
        }
        if (set_member(rec, rec, values[v++], s) < 0)
            return false;
    }
    return true;
}

PyObject* unpack_results(const Type* op, void* rec) {
    const Slot* slots = slots_of(op);
    std::vector<Ref> outputs;
    const Member* result = nullptr;
    for (uint16_t i = 0; i < op->count; ++i) {
        const Member& m = op->members[i];
        if (m.flags & F_RESULT) {
            result = &m;
            continue;
        }
        if (!(m.flags & F_OUT))
            continue;
        outputs.push_back(Ref::steal(get_member(rec, rec, slots[i])));
        if (!outputs.back())
            return nullptr;
    }
    if (result &&
        raise_status(*result, *reinterpret_cast<uint32_t*>(static_cast<char*>(rec) + result->offset)))
        return nullptr;
    if (outputs.empty())
        Py_RETURN_NONE;
    if (outputs.size() == 1)
        return outputs[0].release();
    PyObject* tuple = PyTuple_New(Py_ssize_t(outputs.size()));
    if (!tuple)
        return nullptr;
    for (size_t i = 0; i < outputs.size(); ++i)
        PyTuple_SET_ITEM(tuple, Py_ssize_t(i), outputs[i].release());
    return tuple;
}

std::string call_doc(const Type* op, const char* py_op_name) {
    std::string ins, outs;
    size_t n_out = 0;
    for (uint16_t i = 0; i < op->count; ++i) {
        const Member& m = op->members[i];
        const char* param = strchr(m.name, '.') + 1; // "in.credential": the parameter's name
        if ((m.flags & F_IN) && !(m.flags & F_HIDDEN))
            ins += (ins.empty() ? "" : ", ") + std::string(param);
        if ((m.flags & F_OUT) && !(m.flags & F_RESULT)) {
            outs += (outs.empty() ? "" : ", ") + std::string(param);
            ++n_out;
        }
    }
    std::string ret = n_out == 0 ? "None" : n_out == 1 ? outs : "(" + outs + ")";
    return std::string("S.") + py_op_name + "(" + ins + ") -> " + ret;
}

} // namespace kelta
