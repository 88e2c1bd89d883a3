// Lists: Python lists <-> arrays of integers or of structures held by value.
#include "librpc/gen_ndr/conventions/members.h"

#include "librpc/gen_ndr/conventions/arm_views.h"
#include "librpc/gen_ndr/conventions/ownership.h"
#include "librpc/gen_ndr/conventions/values.h"

#include "host/ndr/groups.h"

namespace kelta {

namespace {

// The views that one read of a list makes share a single reference on the allocation that
// holds the items: each view owns only a small share, whose destructor gives it up, and the
// last share gone frees the hold. A reference of its own for every view would cost two
// allocations a view, and the holder's list of references would grow with the list.
class ListHold {
  public:
    explicit ListHold(TALLOC_CTX* holder) : holder_(holder) {}
    ListHold(const ListHold&) = delete;
    ListHold& operator=(const ListHold&) = delete;
    ~ListHold() {
        if (hold_)
            give_up(hold_);
    }

    // A new view of type `py` over `rec`, an item in the holder. Null with the exception set.
    PyObject* view(PyTypeObject* py, void* rec) {
        if (!talloc_layout_known)
            return wrap(py, holder_, rec);
        if (!hold_ && !start())
            return nullptr;
        auto* share = static_cast<Hold**>(talloc_named_const(nullptr, sizeof(Hold*), py->tp_name));
        if (!share)
            return PyErr_NoMemory();
        PyObject* obj = py->tp_alloc(py, 0);
        if (!obj) {
            talloc_free(share);
            return nullptr;
        }
        *share = hold_;
        ++hold_->shares;
        talloc_set_destructor(share, drop_share);
        auto* o = reinterpret_cast<TallocObject*>(obj);
        o->talloc_ctx = share;
        o->ptr_ctx = holder_;
        o->ptr = rec;
        return watched_view(obj);
    }

  private:
    struct Hold {
        size_t shares; // the views' shares, and one for the read while it runs
    };

    bool start() {
        hold_ = static_cast<Hold*>(talloc_named_const(nullptr, sizeof(Hold), "list views"));
        if (!hold_ || !_talloc_reference_loc(hold_, holder_, __location__)) {
            talloc_free(hold_);
            hold_ = nullptr;
            PyErr_NoMemory();
            return false;
        }
        hold_->shares = 1;
        return true;
    }
    static void give_up(Hold* hold) {
        if (--hold->shares == 0)
            talloc_free(hold);
    }
    static int drop_share(Hold** share) {
        give_up(*share);
        return 0;
    }

    TALLOC_CTX* holder_;
    Hold* hold_ = nullptr;
};

} // namespace

bool list_from(TALLOC_CTX* ctx, PyObject* value, const Slot& s, const char* what, const char* array_name,
               void*& out) {
    size_t n = size_t(PyList_GET_SIZE(value));
    const Member& m = *s.m;
    out = nullptr;
    Place where(ctx);
    if (!where.get())
        return false;
    // Zero-filled, so items after a failing one hold nothing undefined; an empty list still
    // gets an allocation of its own.
    char* array = static_cast<char*>(n ? _talloc_zero(where.get(), n * m.size, s.tag_array.c_str())
                                       : talloc_named_const(where.get(), 0, s.tag_array.c_str()));
    out = array;
    if (!array) {
        PyErr_NoMemory();
        return false;
    }
    where.keep();
    talloc_set_name_const(array, array_name);
    if (m.type && n > kGroupWidth && !hold_many(array))
        return false;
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
        // A record of its own has few children, so finding whether it owns a part is cheap;
        // an item viewed inside a list (the first one too, which starts the array) may have
        // thousands of siblings.
        void* rec = ptr_of(item);
        bool own = ctx_of(item) == rec && talloc_get_size(rec) == m.size;
        const char* tag = s.tag_item_ref.c_str();
        if (!(own ? take_targets(array, rec, m.type, tag) : link_targets(array, rec, m.type, tag)))
            return false;
        memcpy(slot, rec, m.size);
    }
    return true;
}

PyObject* list_to(TALLOC_CTX* holder, void* base, uint64_t n, const Slot& s) {
    const Member& m = *s.m;
    Ref list = Ref::steal(PyList_New(Py_ssize_t(n)));
    if (!list)
        return nullptr;
    // Writes through the views of a long list's items keep their links apart (ownership.h).
    if (m.type && n > kGroupWidth && !hold_many(holder))
        return nullptr;
    ListHold hold(holder);
    for (uint64_t i = 0; i < n; ++i) {
        char* slot = static_cast<char*>(base) + i * m.size;
        PyObject* item = m.type ? hold.view(s.py, slot) : int_to(load_int(m.item, slot), m.item);
        if (!item)
            return nullptr;
        PyList_SET_ITEM(list.get(), Py_ssize_t(i), item);
    }
    return list.release();
}

} // namespace kelta
