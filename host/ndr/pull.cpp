// Unpacking: one walker over the rows for every structure, union and operation record.
//
// Ownership: every allocation hangs under the allocation that holds the pointer to it (the
// caller's owner for the record's own members, a new target for the target's pointers), and
// every pointer gets a fresh target. Counts are checked against the bytes left before anything
// is allocated for them. At every moment each pointer of the record is null or valid: a text
// or array pointer read in the first phase stays null until its target is read, a mark
// (walk.h) telling the second phase it is there; a structure pointer gets its zeroed target at
// once. Every allocation draws on the message's budget (wire.h), so no count or
// pointer can make more than it allows.
#include <cstring>
#include <functional>
#include <memory>

#include "host/ndr/groups.h"
#include "host/ndr/plan.h"

namespace kelta::ndr {
namespace {

bool same_side(const Type* t, const Member* a, const Member& b) {
    return t->shape != Shape::operation || (a->flags & b.flags & (F_IN | F_OUT));
}

int pull_int(ndr_pull* ndr, Kind k, uint16_t flags, uint8_t* p, const char* name) {
    uint64_t v;
    if ((k == Kind::u64 || k == Kind::i64) && !(flags & F_ENUM_WIRE)) {
        NDR_CHECK(pull_halves(ndr, &v));
    } else {
        NDR_CHECK(pull_uint(ndr, int_wire(k, flags, is64(ndr->flags)), &v));
    }
    if (!fits_storage(k, v))
        return PULL_ERR(ndr, NDR_ERR_RANGE, "%s: %llu too wide for the record", name, (unsigned long long)v);
    store_int(k, p, v);
    return NDR_ERR_SUCCESS;
}

int pull_referent(ndr_pull* ndr, bool* present) {
    uint64_t id;
    NDR_CHECK(pull_word(ndr, &id));
    *present = id != 0;
    return NDR_ERR_SUCCESS;
}

int pull_text_body(ndr_pull* ndr, const Member& m, void* holder, const char** out) {
    uint32_t max, n;
    NDR_CHECK(pull_varying(ndr, m.name, &max, &n));
    bool utf8 = m.flags & F_UTF8;
    if (uint64_t(n) * (utf8 ? 1 : 2) > pull_left(ndr))
        return PULL_ERR(ndr, NDR_ERR_LENGTH, "%s: %u units, %u bytes left", m.name, n, pull_left(ndr));
    const uint8_t* b;
    NDR_CHECK(pull_bytes(ndr, uint64_t(n) * (utf8 ? 1 : 2), &b));
    if (utf8) {
        const void* nul = std::memchr(b, 0, n);
        if (!nul)
            return PULL_ERR(ndr, NDR_ERR_STRING, "%s: text without its NUL", m.name);
        return pull_text(ndr, holder, reinterpret_cast<const char*>(b),
                         size_t(static_cast<const uint8_t*>(nul) - b), out);
    }
    return pull_units_text(ndr, holder, b, n, true, m.name, out);
}

// Text in place: `extent` units when the row gives one, else up to and with its NUL.
int pull_inline_text(ndr_pull* ndr, const Member& m, void* holder, const char** out) {
    NDR_CHECK(pull_align(ndr, 2));
    uint32_t n = m.extent;
    if (!n) {
        uint32_t left = pull_left(ndr) / 2;
        n = units_to_nul(ndr->data + ndr->offset, left);
        if (n == left)
            return PULL_ERR(ndr, NDR_ERR_STRING, "%s: text without its NUL", m.name);
        n++;
    }
    const uint8_t* b;
    NDR_CHECK(pull_bytes(ndr, uint64_t(n) * 2, &b));
    return pull_units_text(ndr, holder, b, n, false, m.name, out);
}

int pull_scalars(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder);
int pull_buffers(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder);
int pull_row_scalars(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder,
                     const uint32_t* conformance);
int pull_row_buffers(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder);

// Where each item of a list hangs its allocations: under the holder itself for a short list;
// for a long one, under group i / kGroupWidth of a tree under the holder, so that no context
// gets thousands of children (groups.h): a group gets the few allocations of each of its items
// (their texts and pointed-to records). The groups are made as the first phase reaches them and
// drawn from the budget like any allocation.
class ItemHolders {
  public:
    ItemHolders(ndr_pull* ndr, void* holder, size_t n, bool allocates) : holder_(holder) {
        if (allocates && n > kGroupWidth)
            groups_ = std::make_unique<Groups>(ndr, holder);
    }
    int at(size_t i, void** out) {
        if (!groups_) {
            *out = holder_;
            return NDR_ERR_SUCCESS;
        }
        return groups_->at(i / kGroupWidth, out);
    }

  private:
    struct Groups {
        Groups(ndr_pull* ndr, void* holder) : ndr(ndr), tree(holder, make, this) {}
        int at(size_t j, void** out) {
            if (j == made.size()) {
                void* group = tree.add();
                if (!group)
                    return err;
                made.push_back(group);
            }
            *out = made[j];
            return NDR_ERR_SUCCESS;
        }
        static void* make(void* parent, void* arg) {
            auto* self = static_cast<Groups*>(arg);
            void* group = nullptr;
            self->err = pull_alloc(self->ndr, parent, 0, kGroupName, &group);
            return self->err ? nullptr : group;
        }
        ndr_pull* ndr;
        GroupTree tree;
        std::vector<void*> made;
        int err = NDR_ERR_SUCCESS;
    };
    void* holder_;
    std::unique_ptr<Groups> groups_;
};

// The n items of array or fixed member m at base, `item` being m's item row.
int pull_item_rows(ndr_pull* ndr, const Member& m, const Member& item, uint8_t* base, size_t n,
                   ItemHolders& holders, unsigned phases) {
    if (item.kind == Kind::u8) {
        if (!(phases & SCALARS))
            return NDR_ERR_SUCCESS;
        const uint8_t* b;
        NDR_CHECK(pull_bytes(ndr, n, &b));
        if (n)
            std::memcpy(base, b, n);
        return NDR_ERR_SUCCESS;
    }
    if (is_integer_kind(item.kind) && !(phases & SCALARS))
        return NDR_ERR_SUCCESS;
    if (phases == BOTH)
        return pull_whole(ndr,
                          [&](unsigned ph) { return pull_item_rows(ndr, m, item, base, n, holders, ph); });
    void* holder = nullptr;
    if (item.kind == Kind::embedded) {
        const Plan* plan = kept_plan(item.type, is64(ndr->flags));
        if (phases == BUFFERS && plan && plan->scalars_only())
            return NDR_ERR_SUCCESS;
        for (size_t i = 0; i < n; i++) {
            NDR_CHECK(holders.at(i, &holder));
            NDR_CHECK(pull_type(ndr, item.type, base + i * m.size, holder, phases));
        }
        return NDR_ERR_SUCCESS;
    }
    for (unsigned ph : {unsigned(SCALARS), unsigned(BUFFERS)}) {
        if (!(phases & ph))
            continue;
        for (size_t i = 0; i < n; i++) {
            uint8_t* e = base + i * m.size;
            NDR_CHECK(holders.at(i, &holder));
            NDR_CHECK(ph == SCALARS ? pull_scalars(ndr, nullptr, item, e, holder)
                                    : pull_buffers(ndr, nullptr, item, e, holder));
        }
    }
    return NDR_ERR_SUCCESS;
}

int pull_items(ndr_pull* ndr, const Member& m, uint8_t* base, size_t n, void* holder, unsigned phases) {
    const Member& item = item_row(m);
    ItemHolders holders(ndr, holder, n, !is_integer_kind(item.kind));
    return pull_item_rows(ndr, m, item, base, n, holders, phases);
}

// A new array of n items under holder, refused first when the bytes left cannot hold n items.
int alloc_items(ndr_pull* ndr, const Member& m, uint64_t n, void* holder, uint8_t** out) {
    bool n64 = is64(ndr->flags);
    const Plan* plan = m.item == Kind::embedded ? kept_plan(m.type, n64) : nullptr;
    uint64_t min = plan ? plan->min_wire : member_min_wire(item_row(m), n64);
    if (n * (min ? min : 1) > pull_left(ndr))
        return PULL_ERR(ndr, NDR_ERR_LENGTH, "%s: %llu items cannot fit in the %u bytes left", m.name,
                        (unsigned long long)n, pull_left(ndr));
    // n is below 2^32 and the item size below 2^32, so the product cannot wrap in 64 bits.
    return pull_alloc(ndr, holder, n * m.size, m.type ? m.type->name : "array", out);
}

// The count the count member gives. An output counted by an input is held to the input the
// caller set (unlike a union's level, which the wire decides); a parameter that counts an
// earlier one of its own side is checked once the whole side is read.
bool expected_count(const Type* t, const uint8_t* rec, const Member& m, uint64_t* n) {
    const Member* row;
    uint64_t v;
    if (!t || !member_value(t, rec, m.count, &v, &row))
        return false;
    if (t->shape == Shape::operation && same_side(t, row, m) && !std::less<const Member*>()(row, &m))
        return false;
    *n = items_by(m.rule, v);
    return true;
}

// The count (or the three words of a varying array) and the items; `slot` receives the new
// array.
int pull_array_body(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, uint8_t** slot,
                    void* holder) {
    uint32_t n, max;
    if (m.flags & F_VARYING)
        NDR_CHECK(pull_varying(ndr, m.name, &max, &n));
    else
        NDR_CHECK(pull_count(ndr, &n));
    uint64_t want;
    if (expected_count(t, rec, m, &want) && want != n)
        return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: %u items where the count member says %llu", m.name, n,
                        (unsigned long long)want);
    uint8_t* items;
    NDR_CHECK(alloc_items(ndr, m, n, holder, &items));
    *slot = items;
    return pull_items(ndr, m, items, n, items, BOTH);
}

// A target whose count goes before it (F_SID2): the count is refused above what the target may
// hold before the target is read, and must agree with what it holds once read.
int pull_target(ndr_pull* ndr, const Member& m, uint8_t* target) {
    if (!(m.flags & F_SID2))
        return pull_type(ndr, m.type, target, target, BOTH);
    const WireForm* f = form_of(m.type);
    if (!f || !f->conformance)
        return PULL_ERR(ndr, NDR_ERR_INVALID, "%s: %s has no count to read before it", m.name, m.type->name);
    uint32_t c;
    NDR_CHECK(pull_count(ndr, &c));
    if (c > f->max_conformance)
        return PULL_ERR(ndr, NDR_ERR_RANGE, "%s: %u items above %u", m.name, c, f->max_conformance);
    NDR_CHECK(pull_type(ndr, m.type, target, target, BOTH));
    if (uint32_t held = f->conformance(target); held != c)
        return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: %u items where the count before it says %u", m.name,
                        held, c);
    return NDR_ERR_SUCCESS;
}

// A zeroed target for a pointer read in the first phase.
int new_target(ndr_pull* ndr, const Member& m, void* holder, uint8_t* p) {
    void* target;
    NDR_CHECK(pull_alloc(ndr, holder, m.type->size, m.type->name, &target));
    store(p, Ptr<void>{target, target});
    return NDR_ERR_SUCCESS;
}

int pull_union(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, uint8_t* urec, void* holder,
               unsigned phases) {
    const Type* u = m.type;
    bool n64 = is64(ndr->flags);
    if (phases == BOTH)
        return pull_whole(ndr, [&](unsigned ph) { return pull_union(ndr, t, m, rec, urec, holder, ph); });
    if (phases & SCALARS) {
        const Member* row = nullptr;
        uint64_t sv = 0;
        bool have = t && member_level(t, rec, m, &sv, &row);
        // An output union switched by an input: the level on the wire decides.
        bool binding = have && same_side(t, row, m);
        uint64_t level = sv;
        std::unique_ptr<Plan> scratch;
        const Plan* plan = plan_of(u, n64, scratch);
        if (unsigned ls = plan->level_size) {
            NDR_CHECK(pull_align(ndr, plan->level_align));
            NDR_CHECK(pull_uint(ndr, ls, &level));
            if (binding && level != sv)
                return PULL_ERR(ndr, NDR_ERR_BAD_SWITCH, "%s: level %llu where the switch member says %llu",
                                m.name, (unsigned long long)level, (unsigned long long)sv);
            NDR_CHECK(pull_align(ndr, plan->align));
        } else if (!have) {
            return PULL_ERR(ndr, NDR_ERR_INVALID, "%s: no switch member", m.name);
        }
        int slot = level_slot(u, int64_t(level));
        if (slot == kNoArm)
            return PULL_ERR(ndr, NDR_ERR_BAD_SWITCH, "%s: level %llu has no arm", m.name,
                            (unsigned long long)level);
        mark_arm(urec, slot);
        if (slot >= 0)
            NDR_CHECK(pull_scalars(ndr, u, u->members[slot], urec, holder));
    }
    if (phases & BUFFERS) {
        if (int arm = marked_arm(u, urec); arm >= 0)
            NDR_CHECK(pull_buffers(ndr, u, u->members[arm], urec, holder));
    }
    return NDR_ERR_SUCCESS;
}

int pull_scalars(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder) {
    if (const MemberForm* f = member_form_of(t, m))
        return f->pull(ndr, m, rec, holder, SCALARS);
    return pull_row_scalars(ndr, t, m, rec, holder, nullptr);
}

// The first phase of a row without a form of its own. `conformance`: the count read before the
// structure, for its row whose count goes there.
int pull_row_scalars(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder,
                     const uint32_t* conformance) {
    uint8_t* p = rec + m.offset;
    if (is_integer_kind(m.kind))
        return pull_int(ndr, m.kind, m.flags, p, m.name);
    bool present;
    switch (m.kind) {
    case Kind::text: {
        const char* s = nullptr;
        if (m.flags & F_INLINE) {
            NDR_CHECK(pull_inline_text(ndr, m, holder, &s));
            store(p, s);
            return NDR_ERR_SUCCESS;
        }
        NDR_CHECK(pull_referent(ndr, &present));
        store(p, s);
        return present ? mark_put(ndr, p, 0) : NDR_ERR_SUCCESS;
    }
    case Kind::embedded:
        return pull_type(ndr, m.type, p, holder, SCALARS);
    case Kind::pointer:
        NDR_CHECK(pull_referent(ndr, &present));
        return present ? new_target(ndr, m, holder, p) : NDR_ERR_SUCCESS;
    case Kind::array: {
        if (in_place(m)) {
            uint64_t n;
            if (!t || !member_count(t, rec, m, &n))
                return PULL_ERR(ndr, NDR_ERR_INVALID, "%s: no count member", m.name);
            if (conformance && *conformance != n)
                return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: %llu items where the count member says %llu",
                                m.name, (unsigned long long)*conformance, (unsigned long long)n);
            uint8_t* items;
            NDR_CHECK(alloc_items(ndr, m, n, holder, &items));
            store(p, items);
            return pull_items(ndr, m, items, size_t(n), items, SCALARS);
        }
        NDR_CHECK(pull_referent(ndr, &present));
        store<void*>(p, nullptr);
        return present ? mark_put(ndr, p, 0) : NDR_ERR_SUCCESS;
    }
    case Kind::fixed:
        return pull_items(ndr, m, p, m.extent, holder, SCALARS);
    case Kind::unionref: {
        NDR_CHECK(pull_referent(ndr, &present));
        void* urec = nullptr;
        if (present)
            NDR_CHECK(pull_alloc(ndr, holder, m.type->size, m.type->name, &urec));
        store(p, urec);
        return NDR_ERR_SUCCESS;
    }
    case Kind::intref: {
        NDR_CHECK(pull_referent(ndr, &present));
        void* cell = nullptr;
        if (present)
            NDR_CHECK(pull_alloc(ndr, holder, int_storage(m.item), "integer", &cell));
        store(p, cell);
        return NDR_ERR_SUCCESS;
    }
    case Kind::blob: {
        uint32_t n;
        NDR_CHECK(pull_count(ndr, &n));
        NDR_CHECK(pull_need(ndr, n));
        uint8_t* d;
        NDR_CHECK(pull_alloc(ndr, holder, n, "DATA_BLOB", &d));
        const uint8_t* b;
        NDR_CHECK(pull_bytes(ndr, n, &b));
        if (n)
            std::memcpy(d, b, n);
        store(p, DATA_BLOB{d, n});
        return NDR_ERR_SUCCESS;
    }
    case Kind::union_:
        return pull_union(ndr, t, m, rec, p, holder, SCALARS);
    default:
        return PULL_ERR(ndr, NDR_ERR_INVALID, "%s: parameter kind inside a record", m.name);
    }
}

int pull_buffers(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder) {
    if (const MemberForm* f = member_form_of(t, m))
        return f->pull(ndr, m, rec, holder, BUFFERS);
    return pull_row_buffers(ndr, t, m, rec, holder);
}

int pull_row_buffers(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder) {
    uint8_t* p = rec + m.offset;
    switch (m.kind) {
    case Kind::text: {
        uint64_t mark;
        if ((m.flags & F_INLINE) || !mark_take(ndr, p, &mark))
            return NDR_ERR_SUCCESS;
        const char* s;
        NDR_CHECK(pull_text_body(ndr, m, holder, &s));
        store(p, s);
        return NDR_ERR_SUCCESS;
    }
    case Kind::embedded:
        return pull_type(ndr, m.type, p, holder, BUFFERS);
    case Kind::pointer: {
        auto target = load<uint8_t*>(p);
        return target ? pull_target(ndr, m, target) : NDR_ERR_SUCCESS;
    }
    case Kind::array: {
        if (in_place(m)) {
            auto items = load<uint8_t*>(p);
            uint64_t n = capacity(items, m.size);
            return items ? pull_items(ndr, m, items, size_t(n), items, BUFFERS) : NDR_ERR_SUCCESS;
        }
        uint64_t mark;
        if (!mark_take(ndr, p, &mark))
            return NDR_ERR_SUCCESS;
        return pull_array_body(ndr, t, m, rec, reinterpret_cast<uint8_t**>(p), holder);
    }
    case Kind::fixed:
        return pull_items(ndr, m, p, m.extent, holder, BUFFERS);
    case Kind::intref: {
        auto cell = load<uint8_t*>(p);
        return cell ? pull_int(ndr, m.item, m.flags, cell, m.name) : NDR_ERR_SUCCESS;
    }
    case Kind::union_:
        return pull_union(ndr, t, m, rec, p, holder, BUFFERS);
    case Kind::unionref: {
        auto urec = load<uint8_t*>(p);
        return urec ? pull_union(ndr, t, m, rec, urec, urec, BOTH) : NDR_ERR_SUCCESS;
    }
    default:
        return NDR_ERR_SUCCESS;
    }
}

// The numbers of a run under one bounds check, stored as the rows would store them; false where
// the rows must read them one by one instead, to read or refuse exactly as they do: big-endian,
// fewer bytes left than the run may take, or a number too wide for its place in the record.
bool read_run(ndr_pull* ndr, const Plan& plan, const Step& s, uint8_t* rec) {
    uint32_t start = ndr->offset, at = start;
    if (!fast_order(ndr->flags) || s.worst > ndr->data_size - start)
        return false;
    const uint8_t* d = ndr->data;
    for (const Field *f = plan.fields.data() + s.field, *end = f + s.fields; f != end; f++) {
        at += padding(at, f->align);
        if (!f->store) {
            std::memcpy(rec + f->at, d + at, f->size);
        } else {
            uint64_t v = load_le(d + at, f->size);
            if (f->size > f->store && v >> (8 * f->store))
                return false;
            store_le(rec + f->at, f->store, v);
        }
        at += f->size;
    }
    pull_advance(ndr, at - start);
    return true;
}

int pull_planned(ndr_pull* ndr, const Type* t, const Plan& plan, uint8_t* rec, void* holder, unsigned phase);

int pull_plan_scalars(ndr_pull* ndr, const Type* t, const Plan& plan, uint8_t* rec, void* holder) {
    // A list held in place has its count before the whole structure.
    uint32_t conformance = 0;
    if (plan.conformant)
        NDR_CHECK(pull_count(ndr, &conformance));
    if (plan.pad)
        NDR_CHECK(pull_align(ndr, plan.align));
    if (plan.form && plan.form->pull) {
        NDR_CHECK(plan.form->pull(ndr, rec, holder, SCALARS));
    } else {
        // Runs that read embedded records in place read them at this depth, not one deeper.
        bool runs = ndr->depth + plan.nest <= kMaxDepth;
        for (const Step& s : plan.scalars) {
            const Member& m = t->members[s.first];
            if (s.run) {
                if (runs && read_run(ndr, plan, s, rec))
                    continue;
                for (uint16_t i = s.first; i < s.last; i++)
                    NDR_CHECK(pull_row_scalars(ndr, t, t->members[i], rec, holder, nullptr));
            } else if (s.form) {
                NDR_CHECK(s.form->pull(ndr, m, rec, holder, SCALARS));
            } else if (s.sub) {
                NDR_CHECK(pull_planned(ndr, m.type, *s.sub, rec + m.offset, holder, SCALARS));
            } else {
                NDR_CHECK(
                    pull_row_scalars(ndr, t, m, rec, holder, &m == plan.conformant ? &conformance : nullptr));
            }
        }
    }
    if (is64(ndr->flags) && plan.pad)
        NDR_CHECK(pull_align(ndr, plan.align));
    return NDR_ERR_SUCCESS;
}

int pull_plan_buffers(ndr_pull* ndr, const Type* t, const Plan& plan, uint8_t* rec, void* holder) {
    if (plan.form && plan.form->pull)
        return plan.form->pull(ndr, rec, holder, BUFFERS);
    for (const Step& s : plan.buffers) {
        const Member& m = t->members[s.first];
        if (s.form)
            NDR_CHECK(s.form->pull(ndr, m, rec, holder, BUFFERS));
        else if (s.sub)
            NDR_CHECK(pull_planned(ndr, m.type, *s.sub, rec + m.offset, holder, BUFFERS));
        else
            NDR_CHECK(pull_row_buffers(ndr, t, m, rec, holder));
    }
    return NDR_ERR_SUCCESS;
}

// One phase of structure t by its plan.
int pull_planned(ndr_pull* ndr, const Type* t, const Plan& plan, uint8_t* rec, void* holder, unsigned phase) {
    if (ndr->depth >= kMaxDepth)
        return PULL_ERR(ndr, NDR_ERR_DEPTH, "%s: nested too deeply", t->name);
    ndr->depth++;
    int err = phase == SCALARS ? pull_plan_scalars(ndr, t, plan, rec, holder)
                               : pull_plan_buffers(ndr, t, plan, rec, holder);
    ndr->depth--;
    return err;
}

// One parameter of an operation, whole; its allocations hang under `owner`.
int pull_param(ndr_pull* ndr, const Type* op, const Member& m, uint8_t* rec, void* owner) {
    uint8_t* p = rec + m.offset;
    // A list parameter is a reference array: its count, then its items.
    bool ref = m.flags & (F_REQUIRED | F_CONFORMANT);
    bool present = true;
    if (is_integer_kind(m.kind))
        return pull_int(ndr, m.kind, m.flags, p, m.name);
    switch (m.kind) {
    case Kind::intref: {
        // Integer and union cells are reference pointers whatever the row's flags.
        uint8_t cell[8] = {};
        NDR_CHECK(pull_int(ndr, m.item, m.flags, cell, m.name));
        void* c;
        NDR_CHECK(pull_alloc(ndr, owner, int_storage(m.item), "integer", &c));
        std::memcpy(c, cell, int_storage(m.item));
        store(p, c);
        return NDR_ERR_SUCCESS;
    }
    case Kind::text: {
        if (!ref)
            NDR_CHECK(pull_referent(ndr, &present));
        const char* s = nullptr;
        if (present)
            NDR_CHECK(pull_text_body(ndr, m, owner, &s));
        store(p, s);
        return NDR_ERR_SUCCESS;
    }
    case Kind::textcell: {
        const char** cell;
        NDR_CHECK(pull_alloc(ndr, owner, sizeof(const char*), "text cell", &cell));
        store(p, cell);
        NDR_CHECK(pull_referent(ndr, &present));
        if (present) {
            const char* s;
            NDR_CHECK(pull_text_body(ndr, m, cell, &s));
            *cell = s;
        }
        return NDR_ERR_SUCCESS;
    }
    case Kind::pointer:
        if (!ref)
            NDR_CHECK(pull_referent(ndr, &present));
        if (!present)
            return NDR_ERR_SUCCESS;
        NDR_CHECK(new_target(ndr, m, owner, p));
        return pull_target(ndr, m, load<uint8_t*>(p));
    case Kind::ptrcell: {
        uint8_t* cell;
        NDR_CHECK(pull_alloc(ndr, owner, sizeof(Ptr<void>), "pointer cell", &cell));
        store(p, cell);
        NDR_CHECK(pull_referent(ndr, &present));
        if (!present)
            return NDR_ERR_SUCCESS;
        NDR_CHECK(new_target(ndr, m, cell, cell));
        return pull_target(ndr, m, load<uint8_t*>(cell));
    }
    case Kind::array:
        if (!ref)
            NDR_CHECK(pull_referent(ndr, &present));
        if (!present)
            return NDR_ERR_SUCCESS;
        return pull_array_body(ndr, op, m, rec, reinterpret_cast<uint8_t**>(p), owner);
    case Kind::unionref: {
        uint8_t* urec;
        NDR_CHECK(pull_alloc(ndr, owner, m.type->size, m.type->name, &urec));
        store(p, urec);
        return pull_union(ndr, op, m, rec, urec, urec, BOTH);
    }
    case Kind::union_:
        return pull_union(ndr, op, m, rec, p, owner, BOTH);
    default:
        NDR_CHECK(pull_scalars(ndr, op, m, rec, owner));
        return pull_buffers(ndr, op, m, rec, owner);
    }
}

// Arrays of a side whose count member comes after them: checked once the side is read.
int check_late_counts(ndr_pull* ndr, const Type* op, uint16_t side, const uint8_t* rec) {
    std::less<const Member*> before;
    for (uint16_t i = 0; i < op->count; i++) {
        const Member& m = op->members[i];
        const Member* row;
        uint64_t v;
        if (!(m.flags & side) || m.kind != Kind::array || !member_value(op, rec, m.count, &v, &row) ||
            !(row->flags & side) || before(row, &m))
            continue;
        auto items = load<const uint8_t*>(rec + m.offset);
        uint64_t want = items_by(m.rule, v);
        if (items && capacity(items, m.size) != want)
            return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: %zu items where the count member says %llu", m.name,
                            capacity(items, m.size), (unsigned long long)want);
    }
    return NDR_ERR_SUCCESS;
}

int pull_all(ndr_pull* ndr, const DATA_BLOB* in, TALLOC_CTX* owner, void* rec, const Type* type, bool all) {
    if (!in || !rec || !type || type->shape != Shape::structure)
        return NDR_ERR_INVALID;
    std::memset(rec, 0, type->size);
    int err = pull_type(ndr, type, static_cast<uint8_t*>(rec), owner, BOTH);
    if (!err && all && ndr->offset != ndr->data_size)
        err = PULL_ERR(ndr, NDR_ERR_UNREAD_BYTES, "%u bytes left after %s", pull_left(ndr), type->name);
    return err;
}

int pull_blob(const DATA_BLOB* in, TALLOC_CTX* owner, void* rec, const Type* type, bool all) {
    if (!in)
        return NDR_ERR_INVALID;
    LocalPull local(in);
    ndr_pull* ndr = local.get();
    if (!ndr)
        return NDR_ERR_ALLOC;
    int err = pull_all(ndr, in, owner, rec, type, all);
    if (err)
        set_last_error(ndr->error ? ndr->error : ndr_map_error2string(err));
    return err;
}

} // namespace

int pull_varying_words(ndr_pull* ndr, const char* name, uint32_t* max, uint32_t* n) {
    uint32_t off;
    NDR_CHECK(pull_count(ndr, max));
    NDR_CHECK(pull_count(ndr, &off));
    NDR_CHECK(pull_count(ndr, n));
    if (off != 0)
        return PULL_ERR(ndr, NDR_ERR_OFFSET, "%s: offset %u", name, off);
    if (*n > *max)
        return PULL_ERR(ndr, NDR_ERR_LENGTH, "%s: count %u above its maximum %u", name, *n, *max);
    return NDR_ERR_SUCCESS;
}

int pull_type(ndr_pull* ndr, const Type* t, uint8_t* rec, void* holder, unsigned phases) {
    if (t->shape != Shape::structure)
        return PULL_ERR(ndr, NDR_ERR_INVALID, "%s: a union is read through the member that switches it",
                        t->name);
    std::unique_ptr<Plan> scratch;
    const Plan& plan = *plan_of(t, is64(ndr->flags), scratch);
    if (phases == BOTH)
        return pull_whole(ndr, [&](unsigned ph) { return pull_planned(ndr, t, plan, rec, holder, ph); });
    return pull_planned(ndr, t, plan, rec, holder, phases);
}

int pull_member(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder, unsigned phases) {
    if (t && t->shape == Shape::operation) {
        MarkScope marks(ndr);
        return marks.close(pull_param(ndr, t, m, rec, holder));
    }
    if (phases == BOTH)
        return pull_whole(ndr, [&](unsigned ph) { return pull_member(ndr, t, m, rec, holder, ph); });
    if (phases & SCALARS)
        NDR_CHECK(pull_scalars(ndr, t, m, rec, holder));
    if (phases & BUFFERS)
        NDR_CHECK(pull_buffers(ndr, t, m, rec, holder));
    return NDR_ERR_SUCCESS;
}

int pull_inner_blob(ndr_pull* outer, const DATA_BLOB* in, void* holder, uint8_t* rec, const Type* type,
                    const char* name) {
    LocalPull local(in);
    ndr_pull* ndr = local.get();
    if (!ndr)
        return PULL_ERR(outer, NDR_ERR_ALLOC, "%s", name);
    ndr->budget = outer->budget;
    int err = pull_all(ndr, in, holder, rec, type, true);
    outer->budget = ndr->budget;
    if (err)
        err = PULL_ERR(outer, err, "%s: %s", name, ndr->error ? ndr->error : ndr_map_error2string(err));
    return err;
}

} // namespace kelta::ndr

using namespace kelta;

int ndr_pull_struct_blob(const DATA_BLOB* in, TALLOC_CTX* owner, void* rec, const Type* type) {
    return ndr::pull_blob(in, owner, rec, type, false);
}

int ndr_pull_struct_blob_all(const DATA_BLOB* in, TALLOC_CTX* owner, void* rec, const Type* type) {
    return ndr::pull_blob(in, owner, rec, type, true);
}

int ndr_pull_operation(ndr_pull* ndr, int direction, const Type* op, void* rec, TALLOC_CTX* owner) {
    if (!ndr || !op || !rec || op->shape != Shape::operation || (direction != NDR_IN && direction != NDR_OUT))
        return NDR_ERR_INVALID;
    uint16_t side = direction == NDR_IN ? F_IN : F_OUT;
    auto* r = static_cast<uint8_t*>(rec);
    // The side being read starts zeroed, so that a failure leaves only null or valid pointers;
    // the other side (inputs that switch or count outputs) is left as the caller set it.
    for (uint16_t i = 0; i < op->count; i++)
        if (op->members[i].flags & side)
            std::memset(r + op->members[i].offset, 0, storage_size(op->members[i]));
    for (uint16_t i = 0; i < op->count; i++)
        if (op->members[i].flags & side)
            NDR_CHECK(ndr::pull_member(ndr, op, op->members[i], r, owner, ndr::BOTH));
    return ndr::check_late_counts(ndr, op, side, r);
}
