// Packing: one walker over the rows for every structure, union and operation record.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "host/ndr/plan.h"

namespace kelta::ndr {
namespace {

int push_int(ndr_push* ndr, Kind k, uint16_t flags, const uint8_t* p, const char* name) {
    uint64_t v = load_int(k, p);
    if ((k == Kind::u64 || k == Kind::i64) && !(flags & F_ENUM_WIRE))
        return push_halves(ndr, v);
    unsigned w = int_wire(k, flags, is64(ndr->flags));
    if (k == Kind::i32 && w == 4)
        v &= 0xffffffffu;
    if (w < 8 && (v >> (8 * w)) != 0)
        return PUSH_ERR(ndr, NDR_ERR_RANGE, "%s: %llu does not fit in %u bytes", name, (unsigned long long)v,
                        w);
    return push_uint(ndr, w, v);
}

// Three words (units, 0, units) and the units with their NUL.
int push_text_body(ndr_push* ndr, const Member& m, const char* s) {
    if (m.flags & F_UTF8) {
        size_t n = std::strlen(s) + 1;
        NDR_CHECK(push_varying_words(ndr, n, n));
        return push_bytes(ndr, s, n);
    }
    size_t units;
    return push_varying_text(ndr, s, 1, true, m.name, &units);
}

// Text in place: `extent` units NUL-padded when the row gives one, else NUL-ended.
int push_inline_text(ndr_push* ndr, const Member& m, const char* s) {
    NDR_CHECK(push_align(ndr, 2));
    size_t units = 0;
    if (s)
        NDR_CHECK(push_text_units(ndr, s, m.name, &units));
    if (m.extent && units > m.extent)
        return PUSH_ERR(ndr, NDR_ERR_STRING, "%s: %zu units do not fit in %u", m.name, units, m.extent);
    return push_zeros(ndr, 2 * (m.extent ? m.extent - units : 1));
}

int push_scalars(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec);
int push_buffers(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec);
int push_row_scalars(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec);
int push_row_buffers(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec);

// Items of an array or fixed member, all their scalars then all their buffers.
int push_items(ndr_push* ndr, const Member& m, const uint8_t* base, size_t n, unsigned phases) {
    Member item = item_row(m);
    if (item.kind == Kind::u8)
        return (phases & SCALARS) ? push_bytes(ndr, base, n) : NDR_ERR_SUCCESS;
    if (is_integer_kind(item.kind) && !(phases & SCALARS))
        return NDR_ERR_SUCCESS;
    for (unsigned ph : {unsigned(SCALARS), unsigned(BUFFERS)}) {
        if (!(phases & ph))
            continue;
        for (size_t i = 0; i < n; i++) {
            const uint8_t* e = base + i * m.size;
            NDR_CHECK(ph == SCALARS ? push_scalars(ndr, nullptr, item, e)
                                    : push_buffers(ndr, nullptr, item, e));
        }
    }
    return NDR_ERR_SUCCESS;
}

int push_array_body(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec, const uint8_t* items,
                    size_t n) {
    if (m.flags & F_VARYING) {
        uint64_t max = n;
        if (const Member* s = t ? integer_row(t, m.maximum) : nullptr)
            max = std::max<uint64_t>(max, integer_value(*s, rec));
        NDR_CHECK(push_varying_words(ndr, max, n));
    } else {
        NDR_CHECK(push_word(ndr, n));
    }
    return push_items(ndr, m, items, n, BOTH);
}

int push_target(ndr_push* ndr, const Member& m, const uint8_t* target) {
    if (m.flags & F_SID2) {
        const WireForm* f = form_of(m.type);
        if (!f || !f->conformance)
            return PUSH_ERR(ndr, NDR_ERR_INVALID, "%s: %s has no count to send before it", m.name,
                            m.type->name);
        NDR_CHECK(push_word(ndr, f->conformance(target)));
    }
    return push_type(ndr, m.type, target, BOTH);
}

// A union, switched by the member at m.sw of the containing record `rec`; `urec` is the
// union record itself.
int push_union(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec, const uint8_t* urec,
               unsigned phases) {
    const Type* u = m.type;
    bool n64 = is64(ndr->flags);
    uint64_t sv;
    if (!t || !member_level(t, rec, m, &sv))
        return PUSH_ERR(ndr, NDR_ERR_INVALID, "%s: no switch member", m.name);
    int held = kEmptyArm;
    int slot = shown_arm(u, int64_t(sv), urec, &held);
    if (slot == kNoArm)
        return PUSH_ERR(ndr, NDR_ERR_BAD_SWITCH, "%s: level %llu has no arm", m.name, (unsigned long long)sv);
    if (slot == kConflict)
        return PUSH_ERR(ndr, NDR_ERR_UNION_ARM, "%s: holds its %s arm while level %llu selects another",
                        m.name, u->members[held].name, (unsigned long long)sv);
    if (phases & SCALARS) {
        std::unique_ptr<Plan> scratch;
        const Plan* plan = plan_of(u, n64, scratch);
        if (unsigned ls = plan->level_size) {
            NDR_CHECK(push_align(ndr, plan->level_align));
            if (ls == 2 && sv > 0xffff)
                return PUSH_ERR(ndr, NDR_ERR_RANGE, "%s: level %llu above 16 bits", m.name,
                                (unsigned long long)sv);
            NDR_CHECK(push_uint(ndr, ls, sv));
            NDR_CHECK(push_align(ndr, plan->align));
        }
        if (slot >= 0)
            NDR_CHECK(push_scalars(ndr, u, u->members[slot], urec));
    }
    if ((phases & BUFFERS) && slot >= 0)
        NDR_CHECK(push_buffers(ndr, u, u->members[slot], urec));
    return NDR_ERR_SUCCESS;
}

int push_scalars(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec) {
    if (const MemberForm* f = member_form_of(t, m))
        return f->push(ndr, m, rec, SCALARS);
    return push_row_scalars(ndr, t, m, rec);
}

// The first phase of a row without a form of its own.
int push_row_scalars(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec) {
    const uint8_t* p = rec + m.offset;
    if (is_integer_kind(m.kind)) {
        if (const Member* a = t && names_maximum_cached(t) ? varying_of(t, m) : nullptr) {
            // The maximum of a varying array goes out as the larger of itself and the count.
            uint64_t c, v = load_int(m.kind, p);
            if (member_count(t, rec, *a, &c) && c > v) {
                uint8_t wide[8];
                store_int(m.kind, wide, c);
                if (load_int(m.kind, wide) != c)
                    return PUSH_ERR(ndr, NDR_ERR_RANGE, "%s: count %llu too wide", m.name,
                                    (unsigned long long)c);
                return push_int(ndr, m.kind, m.flags, wide, m.name);
            }
        }
        return push_int(ndr, m.kind, m.flags, p, m.name);
    }
    switch (m.kind) {
    case Kind::text: {
        auto s = load<const char*>(p);
        if (m.flags & F_INLINE)
            return push_inline_text(ndr, m, s);
        if (!s && (m.flags & F_REQUIRED))
            return PUSH_ERR(ndr, NDR_ERR_NULL_POINTER, "%s: required text is null", m.name);
        return push_referent(ndr, s);
    }
    case Kind::embedded:
        return push_type(ndr, m.type, p, SCALARS);
    case Kind::pointer: {
        auto target = load<const void*>(p);
        if (!target && (m.flags & F_REQUIRED))
            return PUSH_ERR(ndr, NDR_ERR_NULL_POINTER, "%s: null reference pointer", m.name);
        return push_referent(ndr, target);
    }
    case Kind::array: {
        auto items = load<const uint8_t*>(p);
        size_t n;
        NDR_CHECK(push_count(ndr, t, m, rec, false, &n));
        if (in_place(m))
            return push_items(ndr, m, items, n, SCALARS);
        return push_referent(ndr, items);
    }
    case Kind::fixed:
        return push_items(ndr, m, p, m.extent, SCALARS);
    case Kind::intref:
    case Kind::unionref:
        return push_referent(ndr, load<const void*>(p));
    case Kind::blob: {
        auto b = load<DATA_BLOB>(p);
        if (b.length && !b.data)
            return PUSH_ERR(ndr, NDR_ERR_NULL_POINTER, "%s: null bytes", m.name);
        NDR_CHECK(push_word(ndr, b.length));
        return push_bytes(ndr, b.data, b.length);
    }
    case Kind::union_:
        return push_union(ndr, t, m, rec, p, SCALARS);
    default:
        return PUSH_ERR(ndr, NDR_ERR_INVALID, "%s: parameter kind inside a record", m.name);
    }
}

int push_buffers(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec) {
    if (const MemberForm* f = member_form_of(t, m))
        return f->push(ndr, m, rec, BUFFERS);
    return push_row_buffers(ndr, t, m, rec);
}

int push_row_buffers(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec) {
    const uint8_t* p = rec + m.offset;
    switch (m.kind) {
    case Kind::text: {
        auto s = load<const char*>(p);
        return (s && !(m.flags & F_INLINE)) ? push_text_body(ndr, m, s) : NDR_ERR_SUCCESS;
    }
    case Kind::embedded:
        return push_type(ndr, m.type, p, BUFFERS);
    case Kind::pointer: {
        auto target = load<const uint8_t*>(p);
        return target ? push_target(ndr, m, target) : NDR_ERR_SUCCESS;
    }
    case Kind::array: {
        auto items = load<const uint8_t*>(p);
        size_t n;
        NDR_CHECK(push_count(ndr, t, m, rec, false, &n));
        if (in_place(m))
            return push_items(ndr, m, items, n, BUFFERS);
        return items ? push_array_body(ndr, t, m, rec, items, n) : NDR_ERR_SUCCESS;
    }
    case Kind::fixed:
        return push_items(ndr, m, p, m.extent, BUFFERS);
    case Kind::intref: {
        auto cell = load<const uint8_t*>(p);
        return cell ? push_int(ndr, m.item, m.flags, cell, m.name) : NDR_ERR_SUCCESS;
    }
    case Kind::union_:
        return push_union(ndr, t, m, rec, p, BUFFERS);
    case Kind::unionref: {
        auto urec = load<const uint8_t*>(p);
        return urec ? push_union(ndr, t, m, rec, urec, BOTH) : NDR_ERR_SUCCESS;
    }
    default:
        return NDR_ERR_SUCCESS;
    }
}

// The numbers of a run under one check of the room, padding zeroed; false where the rows must
// write them one by one instead, to write or refuse exactly as they do: big-endian, no room
// to be had, or a number too wide for its place on the wire.
bool write_run(ndr_push* ndr, const Plan& plan, const Step& s, const uint8_t* rec) {
    if (!fast_order(ndr->flags) || push_reserve(ndr, s.worst) != NDR_ERR_SUCCESS)
        return false;
    uint8_t* d = ndr->data;
    uint32_t at = ndr->offset;
    for (const Field *f = plan.fields.data() + s.field, *end = f + s.fields; f != end; f++) {
        for (uint32_t pad = padding(at, f->align); pad; pad--)
            d[at++] = 0;
        if (!f->store) {
            std::memcpy(d + at, rec + f->at, f->size);
        } else {
            uint64_t v = load_le(rec + f->at, f->store);
            if (f->size < f->store && v >> (8 * f->size))
                return false;
            store_le(d + at, f->size, v);
        }
        at += f->size;
    }
    ndr->offset = at;
    return true;
}

int push_planned(ndr_push* ndr, const Type* t, const Plan& plan, const uint8_t* rec, unsigned phases);

int push_plan_scalars(ndr_push* ndr, const Type* t, const Plan& plan, const uint8_t* rec) {
    // A list held in place has its count before the whole structure.
    if (plan.conformant) {
        size_t n;
        NDR_CHECK(push_count(ndr, t, *plan.conformant, rec, false, &n));
        NDR_CHECK(push_word(ndr, n));
    }
    // Aligned to the widest member; in NDR64 also padded to it at the end.
    if (plan.pad)
        NDR_CHECK(push_align(ndr, plan.align));
    if (plan.form && plan.form->push) {
        NDR_CHECK(plan.form->push(ndr, rec, SCALARS));
    } else {
        // Runs that write embedded records in place write them at this depth, not one deeper.
        bool runs = ndr->depth + plan.nest <= kMaxDepth;
        for (const Step& s : plan.scalars) {
            const Member& m = t->members[s.first];
            if (s.run) {
                if (runs && write_run(ndr, plan, s, rec))
                    continue;
                for (uint16_t i = s.first; i < s.last; i++)
                    NDR_CHECK(push_row_scalars(ndr, t, t->members[i], rec));
            } else if (s.form) {
                NDR_CHECK(s.form->push(ndr, m, rec, SCALARS));
            } else if (s.sub) {
                NDR_CHECK(push_planned(ndr, m.type, *s.sub, rec + m.offset, SCALARS));
            } else {
                NDR_CHECK(push_row_scalars(ndr, t, m, rec));
            }
        }
    }
    if (is64(ndr->flags) && plan.pad)
        NDR_CHECK(push_align(ndr, plan.align));
    return NDR_ERR_SUCCESS;
}

int push_plan_buffers(ndr_push* ndr, const Type* t, const Plan& plan, const uint8_t* rec) {
    if (plan.form && plan.form->push)
        return plan.form->push(ndr, rec, BUFFERS);
    for (const Step& s : plan.buffers) {
        const Member& m = t->members[s.first];
        if (s.form)
            NDR_CHECK(s.form->push(ndr, m, rec, BUFFERS));
        else if (s.sub)
            NDR_CHECK(push_planned(ndr, m.type, *s.sub, rec + m.offset, BUFFERS));
        else
            NDR_CHECK(push_row_buffers(ndr, t, m, rec));
    }
    return NDR_ERR_SUCCESS;
}

// Structure t by its plan.
int push_planned(ndr_push* ndr, const Type* t, const Plan& plan, const uint8_t* rec, unsigned phases) {
    if (ndr->depth >= kMaxDepth)
        return PUSH_ERR(ndr, NDR_ERR_DEPTH, "%s: nested too deeply", t->name);
    ndr->depth++;
    int err = NDR_ERR_SUCCESS;
    if (phases & SCALARS)
        err = push_plan_scalars(ndr, t, plan, rec);
    if (!err && (phases & BUFFERS))
        err = push_plan_buffers(ndr, t, plan, rec);
    ndr->depth--;
    return err;
}

// One parameter of an operation, whole. A reference pointer writes only its target; a
// pointer that may be null, and an output pointer to a pointer, a word and then the target.
int push_param(ndr_push* ndr, const Type* op, const Member& m, const uint8_t* rec) {
    const uint8_t* p = rec + m.offset;
    // A list parameter is a reference array: its count, then its items.
    bool ref = m.flags & (F_REQUIRED | F_CONFORMANT);
    if (is_integer_kind(m.kind))
        return push_int(ndr, m.kind, m.flags, p, m.name);
    switch (m.kind) {
    case Kind::intref: {
        // Integer and union cells are reference pointers whatever the row's flags.
        auto cell = load<const uint8_t*>(p);
        if (!cell)
            return PUSH_ERR(ndr, NDR_ERR_NULL_POINTER, "%s: null reference pointer", m.name);
        return push_int(ndr, m.item, m.flags, cell, m.name);
    }
    case Kind::text:
    case Kind::textcell: {
        const char* s;
        if (m.kind == Kind::textcell) {
            auto cell = load<const char* const*>(p);
            s = cell ? *cell : nullptr;
            ref = false;
        } else {
            s = load<const char*>(p);
        }
        if (!s && ref)
            return PUSH_ERR(ndr, NDR_ERR_NULL_POINTER, "%s: required text is null", m.name);
        if (!ref)
            NDR_CHECK(push_referent(ndr, s));
        return s ? push_text_body(ndr, m, s) : NDR_ERR_SUCCESS;
    }
    case Kind::pointer:
    case Kind::ptrcell: {
        const uint8_t* target;
        if (m.kind == Kind::ptrcell) {
            auto cell = load<const Ptr<uint8_t>*>(p);
            target = cell ? cell->p : nullptr;
            ref = false;
        } else {
            target = load<const uint8_t*>(p);
        }
        if (!target && ref)
            return PUSH_ERR(ndr, NDR_ERR_NULL_POINTER, "%s: null reference pointer", m.name);
        if (!ref)
            NDR_CHECK(push_referent(ndr, target));
        return target ? push_target(ndr, m, target) : NDR_ERR_SUCCESS;
    }
    case Kind::array: {
        auto items = load<const uint8_t*>(p);
        size_t n;
        NDR_CHECK(push_count(ndr, op, m, rec, ref, &n));
        if (!ref)
            NDR_CHECK(push_referent(ndr, items));
        return (items || ref) ? push_array_body(ndr, op, m, rec, items, n) : NDR_ERR_SUCCESS;
    }
    case Kind::unionref: {
        auto urec = load<const uint8_t*>(p);
        if (!urec)
            return PUSH_ERR(ndr, NDR_ERR_NULL_POINTER, "%s: null reference pointer", m.name);
        return push_union(ndr, op, m, rec, urec, BOTH);
    }
    case Kind::union_:
        return push_union(ndr, op, m, rec, p, BOTH);
    default:
        NDR_CHECK(push_scalars(ndr, op, m, rec));
        return push_buffers(ndr, op, m, rec);
    }
}

} // namespace

int push_count(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec, bool ref, size_t* n) {
    *n = 0;
    auto items = load<const void*>(rec + m.offset);
    bool unique = !ref && !in_place(m);
    if (!items && unique)
        return NDR_ERR_SUCCESS;
    size_t cap = capacity(items, m.size);
    uint64_t c;
    if (!t || !member_count(t, rec, m, &c))
        c = cap;
    if (!items && ref && c)
        return PUSH_ERR(ndr, NDR_ERR_NULL_POINTER, "%s: null reference pointer to %llu items", m.name,
                        (unsigned long long)c);
    if (c > cap)
        return PUSH_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: count %llu above the %zu items held", m.name,
                        (unsigned long long)c, cap);
    *n = size_t(c);
    return NDR_ERR_SUCCESS;
}

int push_type(ndr_push* ndr, const Type* t, const uint8_t* rec, unsigned phases) {
    if (t->shape != Shape::structure)
        return PUSH_ERR(ndr, NDR_ERR_INVALID, "%s: a union is packed through the member that switches it",
                        t->name);
    bool n64 = is64(ndr->flags);
    std::unique_ptr<Plan> scratch;
    return push_planned(ndr, t, *plan_of(t, n64, scratch), rec, phases);
}

int push_member(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec, unsigned phases) {
    if (t && t->shape == Shape::operation)
        return push_param(ndr, t, m, rec);
    if (phases & SCALARS)
        NDR_CHECK(push_scalars(ndr, t, m, rec));
    if (phases & BUFFERS)
        NDR_CHECK(push_buffers(ndr, t, m, rec));
    return NDR_ERR_SUCCESS;
}

} // namespace kelta::ndr

using namespace kelta;

int ndr_push_struct_blob(DATA_BLOB* out, TALLOC_CTX* mem_ctx, const void* rec, const Type* type) {
    if (!out || !rec || !type || type->shape != Shape::structure)
        return NDR_ERR_INVALID;
    ndr_push* ndr = ndr_push_init_ctx(nullptr);
    if (!ndr)
        return NDR_ERR_ALLOC;
    int err = ndr::push_type(ndr, type, static_cast<const uint8_t*>(rec), ndr::BOTH);
    if (err)
        ndr::set_last_error(ndr->error ? ndr->error : ndr_map_error2string(err));
    if (!err) {
        // Bytes in the context's own room are copied out; a grown array is handed over.
        out->data = ndr->data == ndr->inline_data
                        ? static_cast<uint8_t*>(talloc_memdup(mem_ctx, ndr->data, ndr->offset))
                        : static_cast<uint8_t*>(_talloc_steal_loc(mem_ctx, ndr->data, KELTA_LOC));
        out->length = ndr->offset;
        if (!out->data)
            err = NDR_ERR_ALLOC;
    }
    talloc_free(ndr);
    return err;
}

int ndr_push_operation(ndr_push* ndr, int direction, const Type* op, const void* rec) {
    if (!ndr || !op || !rec || op->shape != Shape::operation || (direction != NDR_IN && direction != NDR_OUT))
        return NDR_ERR_INVALID;
    uint16_t side = direction == NDR_IN ? F_IN : F_OUT;
    const auto* r = static_cast<const uint8_t*>(rec);
    ndr::forget_kept_texts(ndr);
    for (uint16_t i = 0; i < op->count; i++)
        if (op->members[i].flags & side)
            NDR_CHECK(ndr::push_member(ndr, op, op->members[i], r, ndr::BOTH));
    return NDR_ERR_SUCCESS;
}
