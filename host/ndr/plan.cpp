// Working out a structure's wire plan from its rows (plan.h).
#include "host/ndr/plan.h"

#include <algorithm>
#include <mutex>

namespace kelta::ndr {
namespace {

// Fixed arrays of numbers longer than this keep the general path: a plan stays small.
constexpr uint32_t kMostItems = 64;

Field number(Kind k, uint16_t flags, uint32_t at, bool n64) {
    // Two 32-bit halves, low half first, are one little-endian number aligned to 4.
    bool halves = (k == Kind::u64 || k == Kind::i64) && !(flags & F_ENUM_WIRE);
    unsigned wire = halves ? 8 : int_wire(k, flags, n64);
    return Field{at, wire, uint8_t(halves ? 4 : wire), uint8_t(int_storage(k))};
}

bool numbers_only(const Type* t);

// Appends what member m (of a record at `base` in the visited record) reads, when it is
// numbers and bytes alone, as the walker reads them row by row; false when it is not.
bool flatten(const Type* t, const Member& m, uint32_t base, bool n64, std::vector<Field>& out,
             uint32_t& nest) {
    if (member_form_of(t, m))
        return false;
    uint32_t at = base + m.offset;
    // The maximum of a varying array is packed as the larger of itself and the count.
    if (is_integer_kind(m.kind) && !varying_of(t, m)) {
        out.push_back(number(m.kind, m.flags, at, n64));
        return true;
    }
    if (m.kind == Kind::fixed && is_integer_kind(m.item) && m.extent <= kMostItems) {
        // Bytes are copied as they stand, with no alignment of their own.
        if (m.item == Kind::u8) {
            out.push_back(Field{at, m.extent, 1, 0});
            return true;
        }
        Member item = item_row(m);
        for (uint32_t i = 0; i < m.extent; i++)
            out.push_back(number(item.kind, item.flags, at + i * m.size, n64));
        return true;
    }
    if (m.kind != Kind::embedded || !numbers_only(m.type))
        return false;
    const Type* sub = m.type;
    bool pad = !(sub->flags & T_NO_PAD);
    auto align = uint8_t(type_align(sub, n64));
    if (pad)
        out.push_back(Field{0, 0, align, 0});
    uint32_t deepest = 0;
    for (uint16_t i = 0; i < sub->count; i++)
        flatten(sub, sub->members[i], at, n64, out, deepest);
    if (pad && n64)
        out.push_back(Field{0, 0, align, 0});
    nest = std::max(nest, deepest + 1);
    return true;
}

// A structure read through its rows whose every row is numbers and bytes.
bool numbers_only(const Type* t) {
    if (t->shape != Shape::structure || conformant_row(t))
        return false;
    if (const WireForm* f = form_of(t); f && (f->pull || f->push || !f->members.empty()))
        return false;
    std::vector<Field> scratch;
    uint32_t nest = 0;
    for (uint16_t i = 0; i < t->count; i++)
        if (!flatten(t, t->members[i], 0, false, scratch, nest))
            return false;
    return true;
}

bool type_has_buffers(const Type* t);

// Whether the second phase has anything to read for member m.
bool has_buffers(const Type* t, const Member& m) {
    if (member_form_of(t, m))
        return true;
    if (is_integer_kind(m.kind) || m.kind == Kind::blob)
        return false;
    switch (m.kind) {
    case Kind::text:
        return !(m.flags & F_INLINE);
    case Kind::embedded:
        return type_has_buffers(m.type);
    case Kind::fixed:
        if (is_integer_kind(m.item))
            return false;
        return m.item != Kind::embedded || type_has_buffers(m.type);
    default:
        return true;
    }
}

bool type_has_buffers(const Type* t) {
    if (const WireForm* f = form_of(t); f && f->pull)
        return true;
    for (uint16_t i = 0; i < t->count; i++)
        if (has_buffers(t, t->members[i]))
            return true;
    return false;
}

// Fields [first, end) with each one that lies in the record right after the bytes before it,
// as it does on the wire with no padding between, folded into those bytes: copied as they
// stand, a run of numbers is a few copies. A number folds only where its record and wire
// widths agree (what a little-endian host, the only one that reads or writes runs, copies).
void fold(std::vector<Field>& fields, size_t first) {
    size_t kept = first;
    for (size_t i = first; i < fields.size(); i++) {
        Field f = fields[i];
        Field* g = kept > first ? &fields[kept - 1] : nullptr;
        bool copies = f.store == 0 || f.store == f.size;
        if (g && g->store == 0 && copies && f.align <= g->align && g->size % f.align == 0 &&
            (f.size == 0 || f.at == g->at + g->size)) {
            g->size += f.size;
            continue;
        }
        if (copies && f.size)
            f.store = 0;
        fields[kept++] = f;
    }
    fields.resize(kept);
}

// The most bytes fields [first, first + n) take from any start: alignment goes by the offset
// in the message, and no alignment is above 8.
uint32_t worst_span(const std::vector<Field>& fields, size_t first, size_t n) {
    uint32_t worst = 0;
    for (uint32_t start = 0; start < 8; start++) {
        uint32_t at = start;
        for (size_t i = first; i < first + n; i++)
            at += padding(at, fields[i].align) + fields[i].size;
        worst = std::max(worst, at - start);
    }
    return worst;
}

// The step of row i alone. An embedded record whose type keeps its plan is read through it
// directly.
Step single(const Type* t, const Member& m, uint16_t i, bool n64) {
    const MemberForm* form = member_form_of(t, m);
    const Plan* sub = nullptr;
    if (!form && m.kind == Kind::embedded && m.type->shape == Shape::structure && m.type->cache) {
        std::unique_ptr<Plan> none;
        sub = plan_of(m.type, n64, none);
    }
    return Step{false, i, uint16_t(i + 1), 0, 0, 0, form, sub};
}

std::unique_ptr<Plan> make_plan(const Type* t, bool n64) {
    auto p = std::make_unique<Plan>();
    p->min_wire = type_min_wire(t, n64);
    if (t->shape == Shape::union_) {
        p->align = union_arm_align(t, n64);
        p->level_size = union_level_size(t, n64);
        p->level_align = n64 ? std::max(p->level_size, p->align) : p->level_size;
        return p;
    }
    p->align = type_align(t, n64);
    p->pad = !(t->flags & T_NO_PAD);
    p->conformant = conformant_row(t);
    if (const WireForm* f = form_of(t); f && (f->pull || f->push))
        p->form = f;
    for (uint16_t i = 0; i < t->count;) {
        size_t start = p->fields.size();
        uint16_t j = i;
        while (j < t->count && flatten(t, t->members[j], 0, n64, p->fields, p->nest))
            j++;
        if (j > i) {
            fold(p->fields, start);
            size_t n = p->fields.size() - start;
            p->scalars.push_back(Step{true, i, j, uint32_t(start), uint32_t(n),
                                      worst_span(p->fields, start, n), nullptr, nullptr});
            i = j;
            continue;
        }
        p->scalars.push_back(single(t, t->members[i], i, n64));
        i++;
    }
    for (uint16_t i = 0; i < t->count; i++)
        if (has_buffers(t, t->members[i]))
            p->buffers.push_back(single(t, t->members[i], i, n64));
    return p;
}

} // namespace

const Plan* keep_plan(const Type* t, bool n64, std::unique_ptr<Plan>& scratch) {
    if (!t->cache) {
        scratch = make_plan(t, n64);
        return scratch.get();
    }
    std::atomic<const void*>& known = t->cache->wire_plan[n64];
    // Plans live as long as the types: never freed, so that a thread still unpacking while the
    // process exits finds them whole.
    // Recursive: a plan makes those of the records it embeds.
    static std::recursive_mutex lock;
    static auto* made = new std::vector<std::unique_ptr<Plan>>;
    std::lock_guard<std::recursive_mutex> held(lock);
    if (const void* p = known.load(std::memory_order_relaxed))
        return static_cast<const Plan*>(p);
    made->push_back(make_plan(t, n64));
    known.store(made->back().get(), std::memory_order_release);
    return made->back().get();
}

} // namespace kelta::ndr
