// Lists: Python lists <-> arrays of integers or of structures held by value.
#include "librpc/gen_ndr/conventions/members.h"

#include "librpc/gen_ndr/conventions/ownership.h"
#include "librpc/gen_ndr/conventions/values.h"

namespace kelta {

bool list_from(TALLOC_CTX* ctx, PyObject* value, const Slot& s, const char* what, const char* array_name,
               void*& out) {
    size_t n = size_t(PyList_GET_SIZE(value));
    const Member& m = *s.m;
    // Zero-filled, so items after a failing one hold nothing undefined.
    char* array = static_cast<char*>(_talloc_zero(ctx, n * m.size, s.tag_array.c_str()));
    out = array;
    if (!array && n) {
        PyErr_NoMemory();
        return false;
    }
    if (!array) { // an empty list still gets an allocation of its own
        array = static_cast<char*>(talloc_named_const(ctx, 0, s.tag_array.c_str()));
        out = array;
        if (!array) {
            PyErr_NoMemory();
            return false;
        }
    }
    talloc_set_name_const(array, array_name);
    Linker links(array, s.tag_item_ref.c_str());
    for (size_t i = 0; i < n; ++i) {
        PyObject* item = PyList_GET_ITEM(value, Py_ssize_t(i));
        void* slot = array + i * m.size;
        if (!m.type) {
            uint64_t v;
            if (!int_from(item, m.item, v))
                return false;
            store_int(m.item, slot, v);
            continue;
        }
        if (!is_type(item, s.py)) {
            type_error(s.tag_item.c_str(), s.py->tp_name, what, item);
            return false;
        }
        if (!links.link_targets(ptr_of(item), m.type))
            return false;
        memcpy(slot, ptr_of(item), m.size);
    }
    return true;
}

PyObject* list_to(TALLOC_CTX* holder, void* base, uint64_t n, const Slot& s) {
    const Member& m = *s.m;
    Ref list = Ref::steal(PyList_New(Py_ssize_t(n)));
    if (!list)
        return nullptr;
    for (uint64_t i = 0; i < n; ++i) {
        char* slot = static_cast<char*>(base) + i * m.size;
        PyObject* item = m.type ? wrap(s.py, holder, slot) : int_to(load_int(m.item, slot), m.item);
        if (!item)
            return nullptr;
        PyList_SET_ITEM(list.get(), Py_ssize_t(i), item);
    }
    return list.release();
}

} // namespace kelta
