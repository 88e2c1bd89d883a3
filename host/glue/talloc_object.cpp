#include "host/glue/talloc_object.h"

namespace kelta {

bool talloc_layout_known = false;

namespace {
// Room in a view's holder for its reference: a chunk header of twelve words as talloc rounds
// it and the reference's four, so that a view takes no more memory than a holder and a
// reference apart. Were it short, talloc would allocate the reference on its own, which works
// as well, only slower.
constexpr size_t kViewPool = 16 * sizeof(void*);
} // namespace

bool talloc_objects_ready() {
    static bool checked = false;
    if (checked)
        return true;
    PyTypeObject* base = pytalloc_GetBaseObjectType();
    if (!base)
        return false;
    checked = true;
    if (pytalloc_BaseObject_size() != sizeof(TallocObject))
        return true;
    // One owned and one referencing object must read back as the layout says.
    char* chunk = static_cast<char*>(talloc_size(nullptr, 2));
    if (!chunk)
        return true;
    PyObject* owned = pytalloc_steal(base, chunk);
    PyObject* view = owned ? pytalloc_reference_ex(base, chunk, chunk + 1) : nullptr;
    auto* o = reinterpret_cast<TallocObject*>(owned);
    auto* v = reinterpret_cast<TallocObject*>(view);
    talloc_layout_known = o && v && o->talloc_ctx != chunk && talloc_parent(chunk) == o->talloc_ctx &&
                          o->ptr_ctx == chunk && o->ptr == chunk && v->ptr_ctx == chunk &&
                          v->ptr == chunk + 1 && v->talloc_ctx != chunk &&
                          _pytalloc_get_ptr(view) == chunk + 1 && _pytalloc_get_mem_ctx(view) == chunk;
    Py_XDECREF(view);
    if (owned)
        Py_DECREF(owned);
    else
        talloc_free(chunk);
    PyErr_Clear();
    return true;
}

PyObject* reference_object(PyTypeObject* type, TALLOC_CTX* ctx, void* ptr) {
    if (!talloc_layout_known)
        return pytalloc_reference_ex(type, ctx, ptr);
    // The reference hangs under a holder of the view's own, not the null context: talloc hands
    // a freed allocation's referenced children to the referencing chunk's parent, so a
    // reference from nowhere would not keep them when their parent goes. The holder is a pool
    // that takes the reference in its own memory: one heap allocation a view, not two.
    TALLOC_CTX* holder = talloc_pool(nullptr, kViewPool);
    if (holder)
        talloc_set_name_const(holder, type->tp_name);
    if (!holder || !_talloc_reference_loc(holder, ctx, __location__)) {
        talloc_free(holder);
        return PyErr_NoMemory();
    }
    PyObject* obj = type->tp_alloc(type, 0);
    if (!obj) {
        talloc_free(holder);
        return nullptr;
    }
    auto* o = reinterpret_cast<TallocObject*>(obj);
    o->talloc_ctx = holder;
    o->ptr_ctx = ctx;
    o->ptr = ptr;
    return obj;
}

// An object that owns its record claims it as the record's parent, the null context: it gives
// the claim up with talloc_unlink(NULL, ...) when it goes, which frees the record, or hands it
// to a view or record that still references it. A holder in between would add nothing but an
// allocation.
PyObject* steal_object(PyTypeObject* type, void* ptr) {
    if (!talloc_layout_known)
        return pytalloc_steal(type, ptr);
    PyObject* obj = type->tp_alloc(type, 0);
    if (!obj)
        return nullptr;
    _talloc_steal_loc(nullptr, ptr, __location__);
    auto* o = reinterpret_cast<TallocObject*>(obj);
    o->talloc_ctx = ptr;
    o->ptr_ctx = ptr;
    o->ptr = ptr;
    return obj;
}

} // namespace kelta
