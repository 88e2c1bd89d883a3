/*
 * Walks a record along its type's rows and asks talloc for the parent of the pointers it meets.
 * Walk::type and Walk::member call each other down the record, carrying the path so far, for the
 * message, and the holder, the allocation that the next pointer must hang under. The first breach
 * is kept in Walk and ends the loops.
 */
#include "fuzz/owners.h"

#include <talloc.h>

#include "host/ndr/walk.h"

using kelta::Kind;
using kelta::load;
using kelta::Member;
using kelta::Type;

namespace fuzz {
namespace {

struct Walk {
    std::string breach;
    unsigned depth = 0;

    // A null pointer passes, so true does not mean that p can be followed; callers that go on into
    // p test it for null themselves. False also comes from an earlier breach.
    bool under(const std::string& path, const void* p, const void* holder) {
        if (p && talloc_parent(p) != holder && breach.empty())
            breach = path + ": does not hang under the allocation that holds its pointer";
        return breach.empty();
    }
    void type(const std::string& path, const Type* t, const uint8_t* rec, const void* holder);
    void member(const std::string& path, const Member& m, const uint8_t* rec, const void* holder);
    // An unpacked union holds the one arm its level named, or none.
    void arm(const std::string& path, const Type* u, const uint8_t* urec, const void* holder) {
        int a = kelta::held_arm(u, urec);
        if (a == kelta::kConflict && breach.empty())
            breach = path + ": more than one arm of the union holds something";
        else if (a >= 0)
            member(path, u->members[a], urec, holder);
    }
};

void Walk::type(const std::string& path, const Type* t, const uint8_t* rec, const void* holder) {
    // The record itself is level 1, so rows are followed kMaxDepth levels below it and no deeper.
    if (++depth <= kelta::ndr::kMaxDepth + 1)
        for (uint16_t i = 0; i < t->count && breach.empty(); i++)
            member(path + "." + t->members[i].name, t->members[i], rec, holder);
    depth--;
}

void Walk::member(const std::string& path, const Member& m, const uint8_t* rec, const void* holder) {
    const uint8_t* p = rec + m.offset;
    switch (m.kind) {
    case Kind::text:
    case Kind::intref:
        under(path, load<const void*>(p), holder);
        break;
    case Kind::blob:
        under(path, load<kelta::DATA_BLOB>(p).data, holder);
        break;
    case Kind::embedded:
        // An embedded record lies inside the allocation around it, so the holder stays the same;
        // past a pointer, the target becomes the holder.
        type(path, m.type, p, holder);
        break;
    case Kind::union_:
        arm(path, m.type, p, holder);
        break;
    case Kind::pointer: {
        auto ptr = load<kelta::Ptr<uint8_t>>(p);
        if (!ptr.p || !under(path, ptr.p, holder))
            break;
        if (ptr.owner != ptr.p) {
            breach = path + ": the pointer's owner is not its target";
            break;
        }
        type(path, m.type, ptr.p, ptr.p);
        break;
    }
    case Kind::array: {
        auto items = load<const uint8_t*>(p);
        if (!items || !under(path, items, holder))
            break;
        Member item = kelta::ndr::item_row(m);
        // The number of items comes from the allocation, not from a count member of the record.
        size_t n = kelta::capacity(items, m.size);
        for (size_t i = 0; i < n && breach.empty(); i++)
            member(path + "[" + std::to_string(i) + "]", item, items + i * m.size, items);
        break;
    }
    case Kind::fixed: {
        Member item = kelta::ndr::item_row(m);
        for (uint32_t i = 0; i < m.extent && breach.empty(); i++)
            member(path + "[" + std::to_string(i) + "]", item, p + i * m.size, holder);
        break;
    }
    case Kind::textcell: {
        auto cell = load<const char* const*>(p);
        // The cell is an allocation of its own: it hangs under the holder, and the text hangs
        // under the cell.
        if (cell && under(path, cell, holder))
            under(path, *cell, cell);
        break;
    }
    case Kind::ptrcell: {
        auto cell = load<const kelta::Ptr<uint8_t>*>(p);
        if (!cell || !under(path, cell, holder) || !cell->p || !under(path, cell->p, cell))
            break;
        type(path, m.type, cell->p, cell->p);
        break;
    }
    case Kind::unionref: {
        auto urec = load<const uint8_t*>(p);
        if (urec && under(path, urec, holder))
            arm(path, m.type, urec, urec);
        break;
    }
    default:
        break;
    }
}

} // namespace

std::string ownership_breach(const Type* t, const uint8_t* rec, const void* owner) {
    Walk w;
    // Paths start at the type's name, so a breach may begin with T.items[2].name.
    w.type(t->name, t, rec, owner);
    return w.breach;
}

} // namespace fuzz
