#include "librpc/gen_ndr/conventions/python.h"
#include "librpc/gen_ndr/conventions/ownership.h"

#include "librpc/gen_ndr/conventions/slot.h"

#include <cstring>

namespace kelta {

namespace {
constexpr int kGroupWidth = 32;

// A link from an allocation to one of its own ancestors is a cycle: the ancestor would
// own what keeps it alive, and talloc could free neither. Such a write is refused.
bool refused_cycle(const void* holder, const void* target) {
    if (!talloc_is_parent(holder, target))
        return false;
    PyErr_SetString(PyExc_ValueError, "a record cannot point to what it lies in");
    return true;
}
} // namespace

bool Linker::link(const void* target) {
    if (!target || target == holder_)
        return true;
    if (refused_cycle(holder_, target))
        return false;
    TALLOC_CTX* group = room(0);
    if (group && _talloc_reference_loc(group, target, tag_))
        return true;
    PyErr_NoMemory();
    return false;
}

// A group at `level` with room for one more child, counting that child. The top level's
// groups hang under the holder until it has kGroupWidth of them; then a level above starts.
TALLOC_CTX* Linker::room(size_t level) {
    if (level == levels_.size())
        levels_.emplace_back();
    if (!levels_[level].group || levels_[level].children == kGroupWidth) {
        TALLOC_CTX* parent;
        if (level + 1 == levels_.size() && levels_[level].under_holder < kGroupWidth) {
            parent = holder_;
            ++levels_[level].under_holder;
        } else {
            parent = room(level + 1);
        }
        TALLOC_CTX* group = parent ? talloc_named_const(parent, 0, "links") : nullptr;
        if (!group)
            return nullptr;
        levels_[level].group = group;
        levels_[level].children = 0;
    }
    ++levels_[level].children;
    return levels_[level].group;
}

bool Linker::link_targets(const void* src, const Type* t) {
    for (uint16_t i = 0; i < t->count; ++i) {
        const Member& m = t->members[i];
        const void* f = static_cast<const char*>(src) + m.offset;
        bool ok = true;
        switch (m.kind) {
        case Kind::text:
            ok = link(*static_cast<const char* const*>(f));
            break;
        case Kind::pointer:
            ok = link(static_cast<const Ptr<void>*>(f)->owner);
            break;
        case Kind::array:
            ok = link(static_cast<const Array<void>*>(f)->p);
            break;
        case Kind::blob:
            ok = link(static_cast<const DATA_BLOB*>(f)->data);
            break;
        case Kind::intref:
        case Kind::unionref:
        case Kind::textcell:
        case Kind::ptrcell:
            ok = link(*static_cast<void* const*>(f));
            break;
        case Kind::embedded:
            ok = link_targets(f, m.type);
            break;
        case Kind::fixed:
            for (uint32_t j = 0; ok && m.type && j < m.extent; ++j)
                ok = link_targets(static_cast<const char*>(f) + j * m.size, m.type);
            break;
        case Kind::union_: {
            // Only the arm the union holds points anywhere.
            uint32_t arm = *static_cast<const uint32_t*>(f);
            if (arm == 0 || arm > m.type->count)
                break;
            const Member& slot = m.type->members[arm - 1];
            Type one{m.type->name, m.type->py_name, m.type->size, &slot, 1, Shape::structure};
            ok = link_targets(f, &one);
            break;
        }
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool copy_by_value(TALLOC_CTX* holder, void* dst, const void* src, const Type* t, const char* tag) {
    Linker links(holder, tag);
    if (!links.link_targets(src, t))
        return false;
    memmove(dst, src, t->size);
    return true;
}

bool link_one(TALLOC_CTX* holder, const void* target, const char* tag) {
    if (!target || target == holder)
        return true;
    if (refused_cycle(holder, target))
        return false;
    if (_talloc_reference_loc(holder, target, tag))
        return true;
    PyErr_NoMemory();
    return false;
}

void release(TALLOC_CTX* holder, const void* target) {
    if (target && target != holder)
        talloc_unlink(holder, const_cast<void*>(target));
}

} // namespace kelta
