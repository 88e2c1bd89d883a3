// What the three walkers share: the wire layout worked out from the rows, and the shape of the
// hand-written wire forms that records name in their descriptions. What a row means (widths,
// counts, switches) is the row layer's (rows/).
#pragma once

#include <span>
#include <string>

#include "host/ndr/wire.h"
#include "rows/reading.h"

namespace kelta::ndr {

// A record is written in two phases: everything it holds by value (with a word for each
// pointer), then the pointer targets in order. A pointer target is written whole.
enum Phase : unsigned { SCALARS = 1, BUFFERS = 2, BOTH = 3 };

// Records nest at most this deep (a pointer chain longer than this is refused).
inline constexpr uint32_t kMaxDepth = 64;

// ---- layout --------------------------------------------------------------------------------
// Bytes an integer member takes on the wire (F_ENUM_WIRE and the NDR64 widths applied).
unsigned int_wire(Kind k, uint16_t flags, bool n64);
// Alignment of an integer on the wire (two-halves numbers align to 4).
unsigned int_align(Kind k, uint16_t flags, bool n64);

// An array whose items lie in place in the record's wire form (F_INLINE: no count of its
// own; F_CONFORMANT: its count goes before the whole structure).
inline bool in_place(const Member& m) {
    return m.kind == Kind::array && (m.flags & (F_INLINE | F_CONFORMANT));
}
// The row of structure t whose count goes before the structure, if any.
const Member* conformant_row(const Type* t);

// The row of an array or fixed member's items.
Member item_row(const Member& m);
unsigned member_align(const Member& m, bool n64);
unsigned type_align(const Type* t, bool n64);
// Whether a varying array of t names a maximum member: asked for every integer packed.
bool names_maximum_cached(const Type* t);
unsigned union_arm_align(const Type* u, bool n64);
unsigned union_level_size(const Type* u, bool n64);
// Fewest bytes a member's (or type's) scalars can take: bounds counts before allocating.
uint32_t member_min_wire(const Member& m, bool n64);
uint32_t type_min_wire(const Type* t, bool n64);

// ---- unpacking ----------------------------------------------------------------------------------
// The three words of a varying array read one by one, refusing as they must.
int pull_varying_words(ndr_pull* ndr, const char* name, uint32_t* max, uint32_t* n);
// The three words of a varying array: maximum, offset (must be 0), count (at most the maximum).
inline int pull_varying(ndr_pull* ndr, const char* name, uint32_t* max, uint32_t* n) {
    // Nearly always: little-endian NDR, room for the three words, offset 0, count within the
    // maximum. Anything else takes the words one by one.
    uint32_t at = ndr->offset, pad = padding(at, 4);
    if (fast_order(ndr->flags) && !is64(ndr->flags) && pad + 12 <= pull_left(ndr)) {
        const uint8_t* p = ndr->data + at + pad;
        auto words = [p](unsigned i) { return uint32_t(load_le(p + 4 * i, 4)); };
        if (words(1) == 0 && words(2) <= words(0)) {
            *max = words(0);
            *n = words(2);
            pull_advance(ndr, pad + 12);
            return NDR_ERR_SUCCESS;
        }
    }
    return pull_varying_words(ndr, name, max, n);
}
// The target of a counted string whose length in bytes, `len`, came with its pointer: the
// three words of its varying array, a count that must agree with that length, and its units as
// pull_units_text makes them, no NUL required.
int pull_counted_text(ndr_pull* ndr, void* holder, uint64_t len, const char* what, const char** out);
// ---- unpacking state -------------------------------------------------------------------------
// A mark: a pointer read in the first phase whose target the second phase must read, with a
// number read beside it that the target must agree with (the length of a counted string),
// keyed by the pointer's slot. The second phase visits the pointers of a record in the order
// the first read them, so the marks of one record read whole are taken in the order they were
// put, each at once: the next one to take is the first not taken. A record read whole inside
// another (a pointer's target, an array's items) keeps its marks apart (MarkScope), after those
// still waiting for the second phase outside it.
int mark_grow(ndr_pull* ndr);
inline int mark_put(ndr_pull* ndr, const void* key, uint64_t v) {
    if (ndr->mark_end == ndr->mark_room)
        NDR_CHECK(mark_grow(ndr));
    ndr->marks[ndr->mark_end++] = ndr_mark{key, v};
    return NDR_ERR_SUCCESS;
}
// Whether the pointer at `key` was marked; its number goes to v.
inline bool mark_take(ndr_pull* ndr, const void* key, uint64_t* v) {
    uint32_t head = ndr->mark_head;
    if (head == ndr->mark_end || ndr->marks[head].key != key)
        return false;
    *v = ndr->marks[head].value;
    ndr->mark_head = head + 1;
    return true;
}
// The marks of one record read whole, both phases: what it leaves untaken is refused, as a
// target the second phase missed would otherwise be left out without a word.
class MarkScope {
  public:
    explicit MarkScope(ndr_pull* ndr) : ndr_(ndr), head_(ndr->mark_head), start_(ndr->mark_end) {
        ndr->mark_head = start_;
    }
    ~MarkScope() {
        ndr_->mark_head = head_;
        ndr_->mark_end = start_;
    }
    MarkScope(const MarkScope&) = delete;
    MarkScope& operator=(const MarkScope&) = delete;
    int close(int err) { return err || ndr_->mark_head == ndr_->mark_end ? err : marks_left(ndr_); }

  private:
    static int marks_left(ndr_pull* ndr);
    ndr_pull* ndr_;
    uint32_t head_, start_;
};
// Something read whole, both phases in one scope of marks: phase(SCALARS), then
// phase(BUFFERS), refused if a mark of it is left untaken.
template <class Phases> int pull_whole(ndr_pull* ndr, Phases phase) {
    MarkScope marks(ndr);
    NDR_CHECK(phase(SCALARS));
    return marks.close(phase(BUFFERS));
}
// The text of the last error of a whole-structure pull on this thread (for diagnostics).
void set_last_error(const char* text);
const char* last_error();

} // namespace kelta::ndr

namespace kelta {

// A member of a record whose wire form departs from the rules, found by its offset.
struct MemberForm {
    uint32_t offset;
    int (*push)(ndr_push* ndr, const Member& m, const uint8_t* rec, unsigned phases);
    int (*pull)(ndr_pull* ndr, const Member& m, uint8_t* rec, void* holder, unsigned phases);
};

// A record whose wire form departs from the rules, written beside its rows and named by its
// description. A null function (or none of `members`) falls back on the rows.
struct WireForm {
    unsigned (*align)(bool n64) = nullptr;
    int (*push)(ndr_push* ndr, const uint8_t* rec, unsigned phases) = nullptr;
    int (*pull)(ndr_pull* ndr, uint8_t* rec, void* holder, unsigned phases) = nullptr;
    // Appends the value on one line; false: print the rows instead.
    bool (*print)(std::string& out, const uint8_t* rec) = nullptr;
    uint32_t min_wire = 0;
    // A record that ends in a conformant array: how many items it holds, sent as a word before
    // it where a row says so (F_SID2), and the most it may hold.
    uint32_t (*conformance)(const uint8_t* rec) = nullptr;
    uint32_t max_conformance = 0;
    std::span<const MemberForm> members = {};
};

} // namespace kelta

namespace kelta::ndr {

inline const WireForm* form_of(const Type* t) {
    return t->form;
}
// The form of member m of record type `container`, if it has one.
inline const MemberForm* member_form_of(const Type* container, const Member& m) {
    if (!container || !container->form)
        return nullptr;
    for (const MemberForm& f : container->form->members)
        if (f.offset == m.offset)
            return &f;
    return nullptr;
}

// Texts as printed: quoted, with bytes that are not UTF-8 escaped.
std::string quoted_text(const char* s);

// ---- the walkers, for the forms that embed described records --------------------------------
// How many items array member m of record `rec` sends: what its count member gives by the row's
// rule (what the array holds when it has none), refused when above what the array holds. One
// rule for the rows and the hand-written forms alike, so that whatever unpacks packs again:
// - behind a unique pointer, a null array sends no items and goes out as a null pointer,
//   whatever its count member says;
// - behind a reference pointer (`ref`) there is no null to send: a null array with items to
//   send is refused as a null reference pointer; with none it goes out as an empty array, as
//   a list of an operation record that was never written (which reads as []) must;
// - an array in place must hold what its count member says.
int push_count(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec, bool ref, size_t* n);
int push_type(ndr_push* ndr, const Type* t, const uint8_t* rec, unsigned phases);
int pull_type(ndr_pull* ndr, const Type* t, uint8_t* rec, void* holder, unsigned phases);
// The same for one member of record `rec` of type `t` (used for operation parameters too).
int push_member(ndr_push* ndr, const Type* t, const Member& m, const uint8_t* rec, unsigned phases);
int pull_member(ndr_pull* ndr, const Type* t, const Member& m, uint8_t* rec, void* holder, unsigned phases);
// A structure packed on its own inside the message (little-endian NDR, every byte read),
// drawing on the message's budget like the rest of it.
int pull_inner_blob(ndr_pull* outer, const DATA_BLOB* in, void* holder, uint8_t* rec, const Type* type,
                    const char* name);

} // namespace kelta::ndr
