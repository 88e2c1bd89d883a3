#include "librpc/gen_ndr/conventions/members.h"

#include "host/glue/glue.h"
#include "librpc/gen_ndr/conventions/arm_views.h"
#include "librpc/gen_ndr/conventions/ownership.h"
#include "librpc/gen_ndr/conventions/unions.h"
#include "librpc/gen_ndr/conventions/values.h"

#include <cstring>

namespace kelta {

namespace {

void* field_of(void* rec, const Slot& s) {
    return static_cast<char*>(rec) + s.m->offset;
}

PyObject* get_array(void* rec, const Slot& s) {
    void* array = at<Array<void>>(rec, s.m->offset).p;
    bool never_none = (s.m->flags & (F_LIST_KEEP | F_CONFORMANT)) != 0;
    if (!array && !never_none)
        Py_RETURN_NONE;
    uint64_t n = item_count(rec, s);
    if (n > capacity(array, s.m->size)) {
        PyErr_Format(PyExc_ValueError, "%s: count %llu exceeds the %zu items that %s holds", s.name.c_str(),
                     (unsigned long long)n, capacity(array, s.m->size), s.name.c_str());
        return nullptr;
    }
    return list_to(array, array, n, s);
}

int set_integer(void* field, PyObject* value, Kind k) {
    uint64_t v;
    if (!int_from(value, k, v))
        return -1;
    store_int(k, field, v);
    return 0;
}

// The old text is given up once replaced (or, where None is allowed, before converting, so a
// failed write reads None): a text a copy by value shares stays with that copy's links.
int set_text(TALLOC_CTX* ctx, void* field, PyObject* value, const Slot& s) {
    auto& text = *static_cast<const char**>(field);
    const char* old = text;
    bool none_ok = !(s.m->flags & F_REQUIRED);
    if (none_ok) {
        text = nullptr;
        release(ctx, old);
        old = nullptr;
    }
    const char* copy;
    Place where(ctx);
    if (!where.get() || !text_from(value, where.get(), none_ok, copy))
        return -1;
    if (copy)
        where.keep();
    text = copy;
    release(ctx, old);
    return 0;
}

int set_embedded(TALLOC_CTX* ctx, void* field, PyObject* value, const Slot& s) {
    if (!is_type(value, s.py)) {
        type_error(s.tag.c_str(), s.py->tp_name, s.value_name.c_str(), value);
        return -1;
    }
    return replace_by_value(ctx, field, ptr_of(value), s.m->type, s.tag_ref.c_str()) ? 0 : -1;
}

// Structure pointers. Optional ones (structure members, unique pointers of operations) give up
// the old value first and so read None after a failed write; reference pointers of operations
// are tested first and left as they were.
int set_pointer(TALLOC_CTX* ctx, Ptr<void>& ptr, PyObject* value, const Slot& s, bool required) {
    if (!required) {
        release(ctx, ptr.owner);
        ptr = {};
        if (value == Py_None)
            return 0;
    }
    if (!is_type(value, s.py)) {
        type_error(s.tag.c_str(), s.py->tp_name, s.value_name.c_str(), value);
        return -1;
    }
    TALLOC_CTX* owner = ctx_of(value);
    if (!link_one(ctx, owner, s.tag_ref.c_str()))
        return -1;
    if (required)
        release(ctx, ptr.owner);
    ptr = {ptr_of(value), owner};
    aimed_at(ptr.p, owner);
    return 0;
}

int set_array(TALLOC_CTX* ctx, void* field, PyObject* value, const Slot& s) {
    auto& array = *static_cast<Array<void>*>(field);
    ListWrite mode = list_write_of(s);
    if (mode == ListWrite::release_first) {
        release(ctx, array.p);
        array.p = nullptr;
        if (value == Py_None)
            return 0;
    }
    if (!PyList_Check(value)) {
        type_error(s.tag.c_str(), PyList_Type.tp_name, s.value_name.c_str(), value);
        return -1;
    }
    void* fresh = nullptr;
    bool ok = list_from(ctx, value, s, s.item_what.c_str(), s.array_name.c_str(), fresh);
    if (!ok && mode == ListWrite::swap_at_end) {
        release(ctx, fresh);
        return -1;
    }
    // Whatever the mode, the replaced array is given up: the views of its items hold it.
    void* old = array.p;
    array.p = fresh;
    release(ctx, old);
    return ok ? 0 : -1;
}

int set_fixed(void* field, PyObject* value, const Slot& s) {
    if (!PyList_Check(value)) {
        type_error(s.tag.c_str(), PyList_Type.tp_name, s.value_name.c_str(), value);
        return -1;
    }
    if (PyList_GET_SIZE(value) != Py_ssize_t(s.m->extent)) {
        PyErr_Format(PyExc_TypeError, "Expected list of type %s, length %zu, got %zd",
                     Py_TYPE(value)->tp_name, size_t(s.m->extent), PyList_GET_SIZE(value));
        return -1;
    }
    for (uint32_t i = 0; i < s.m->extent; ++i)
        if (set_integer(static_cast<char*>(field) + i * s.m->size, PyList_GET_ITEM(value, i), s.m->item) < 0)
            return -1;
    return 0;
}

// A new cell for an integer behind a reference pointer; the old one is released.
int set_intref(TALLOC_CTX* ctx, void* field, PyObject* value, const Slot& s) {
    uint64_t v;
    if (!int_from(value, s.m->item, v))
        return -1;
    Place where(ctx);
    void* cell = where.get() ? talloc_named_const(where.get(), s.m->extent, s.tag_ref.c_str()) : nullptr;
    if (!cell) {
        if (where.get())
            PyErr_NoMemory();
        return -1;
    }
    where.keep();
    store_int(s.m->item, cell, v);
    auto& ptr = *static_cast<void**>(field);
    release(ctx, ptr);
    ptr = cell;
    return 0;
}

// Output pointers to a pointer: a new cell every write, holding what it points to, so that
// releasing the old cell gives up the old target too.
template <class Cell> Cell* new_cell(TALLOC_CTX* ctx, void* field, const Slot& s) {
    auto& cell = *static_cast<Cell**>(field);
    release(ctx, cell);
    cell = nullptr;
    Place where(ctx);
    if (!where.get())
        return nullptr;
    cell = talloc_zero(where.get(), Cell);
    if (!cell) {
        PyErr_NoMemory();
        return nullptr;
    }
    where.keep();
    talloc_set_name_const(cell, s.tag_ref.c_str());
    return cell;
}

} // namespace

ListWrite list_write_of(const Slot& s) {
    if (s.op || (s.m->flags & F_CONFORMANT))
        return ListWrite::swap_at_end;
    return (s.m->flags & F_LIST_KEEP) ? ListWrite::store_at_once : ListWrite::release_first;
}

PyObject* get_member(TALLOC_CTX* ctx, void* rec, const Slot& s) {
    void* f = field_of(rec, s);
    const Member& m = *s.m;
    switch (m.kind) {
    case Kind::werror:
    case Kind::ntstatus:
        return status_to(*static_cast<uint32_t*>(f), m.kind);
    case Kind::text:
        if (m.flags & F_REQUIRED && !s.op)
            return PyString_FromStringOrNULL(*static_cast<const char**>(f));
        return text_to(*static_cast<const char**>(f));
    case Kind::embedded:
        return wrap(s.py, ctx, f);
    case Kind::pointer: {
        auto& p = *static_cast<Ptr<void>*>(f);
        if (!p.p)
            Py_RETURN_NONE;
        return wrap(s.py, p.owner, p.p);
    }
    case Kind::array:
        return get_array(rec, s);
    case Kind::fixed:
        return list_to(ctx, f, m.extent, s);
    case Kind::blob: {
        auto& b = *static_cast<DATA_BLOB*>(f);
        return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(b.data),
                                         Py_ssize_t(b.data ? b.length : 0));
    }
    case Kind::union_:
        return import_union(s, ctx, switch_value(rec, s), f);
    case Kind::unionref: {
        void* u = *static_cast<void**>(f);
        if (!u)
            Py_RETURN_NONE;
        return import_union(s, u, switch_value(rec, s), u);
    }
    case Kind::intref: {
        void* cell = *static_cast<void**>(f);
        if (!cell)
            Py_RETURN_NONE;
        return int_to(load_int(m.item, cell), m.item);
    }
    case Kind::textcell: {
        auto* cell = *static_cast<const char***>(f);
        return text_to(cell ? *cell : nullptr);
    }
    case Kind::ptrcell: {
        auto* cell = *static_cast<Ptr<void>**>(f);
        if (!cell || !cell->p)
            Py_RETURN_NONE;
        return wrap(s.py, cell->owner, cell->p);
    }
    default:
        return int_to(load_int(m.kind, f), m.kind);
    }
}

int set_member(TALLOC_CTX* ctx, void* rec, PyObject* value, const Slot& s) {
    if (!value) {
        delete_error("struct object->", s.name.c_str());
        return -1;
    }
    void* f = field_of(rec, s);
    const Member& m = *s.m;
    switch (m.kind) {
    case Kind::werror:
    case Kind::ntstatus: {
        uint32_t code;
        if (!status_from(value, code))
            return -1;
        *static_cast<uint32_t*>(f) = code;
        return 0;
    }
    case Kind::text:
        return set_text(ctx, f, value, s);
    case Kind::embedded:
        return set_embedded(ctx, f, value, s);
    case Kind::pointer:
        return set_pointer(ctx, *static_cast<Ptr<void>*>(f), value, s, s.op && (m.flags & F_REQUIRED));
    case Kind::array:
        return set_array(ctx, f, value, s);
    case Kind::fixed:
        return set_fixed(f, value, s);
    case Kind::blob: {
        // Like a text, a replaced buffer is given up once the new copy is stored.
        auto& blob = *static_cast<DATA_BLOB*>(f);
        const void* old = blob.data;
        Place where(ctx);
        if (!where.get() || !blob_from(value, where.get(), s.blob_name.c_str(), blob))
            return -1;
        if (blob.data != old && blob.data)
            where.keep();
        release(ctx, old);
        return 0;
    }
    case Kind::union_: {
        // The exported record is a scratch copy: what its arm points to is linked from the
        // record (talloc hands a freed allocation's linked children to the linking holder).
        void* u = export_union(s, ctx, switch_value(rec, s), value);
        if (!u)
            return -1;
        bool ok = replace_by_value(ctx, f, u, m.type, s.tag_ref.c_str());
        talloc_free(u);
        return ok ? 0 : -1;
    }
    case Kind::unionref: {
        // Operation records hold a union behind a reference pointer: replaced only once the
        // new one converted. A structure's union behind an optional pointer is given up first.
        auto& u = *static_cast<void**>(f);
        if (!s.op) {
            release(ctx, u);
            u = nullptr;
            if (value == Py_None)
                return 0;
        }
        Place where(ctx);
        void* fresh = where.get() ? export_union(s, where.get(), switch_value(rec, s), value) : nullptr;
        if (!fresh)
            return -1;
        where.keep();
        if (s.op)
            release(ctx, u);
        u = fresh;
        return 0;
    }
    case Kind::intref:
        return set_intref(ctx, f, value, s);
    case Kind::textcell: {
        auto* cell = new_cell<const char*>(ctx, f, s);
        if (!cell)
            return -1;
        const char* copy;
        if (!text_from(value, cell, true, copy))
            return -1;
        *cell = copy;
        return 0;
    }
    case Kind::ptrcell: {
        auto* cell = new_cell<Ptr<void>>(ctx, f, s);
        if (!cell || value == Py_None)
            return cell ? 0 : -1;
        return set_pointer(cell, *cell, value, s, false);
    }
    default:
        return set_integer(f, value, m.kind);
    }
}

PyObject* get_attribute(PyObject* self, void* slot) {
    return get_member(ctx_of(self), ptr_of(self), *static_cast<const Slot*>(slot));
}

int set_attribute(PyObject* self, PyObject* value, void* slot) {
    // Whether an arm is watched is asked before the write (see written_through), so that while
    // none is the write is all an attribute costs.
    void* rec = ptr_of(self);
    if (!watched_arms)
        return set_member(ctx_of(self), rec, value, *static_cast<const Slot*>(slot));
    int rc = set_member(ctx_of(self), rec, value, *static_cast<const Slot*>(slot));
    note_write(self);
    return rc;
}

} // namespace kelta
