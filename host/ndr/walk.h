// What the three walkers share: the wire layout worked out from the rows, the reading of
// switch and count members, and the table of hand-written wire forms.
#pragma once

#include <span>
#include <string>

#include "host/ndr/wire.h"

namespace kelta::ndr {

// A record is written in two phases: everything it holds by value (with a word for each
// pointer), then the pointer targets in order. A pointer target is written whole.
enum Phase : unsigned { SCALARS = 1, BUFFERS = 2, BOTH = 3 };

// Records nest at most this deep (a pointer chain longer than this is refused).
inline constexpr uint32_t kMaxDepth = 64;

// ---- layout --------------------------------------------------------------------------------
// Bytes an integer kind takes in the record.
unsigned int_storage(Kind k);
// Bytes an integer member takes on the wire (F_ENUM_WIRE and the NDR64 widths applied).
unsigned int_wire(Kind k, uint16_t flags, bool n64);
// Alignment of an integer on the wire (two-halves numbers align to 4).
unsigned int_align(Kind k, uint16_t flags, bool n64);
uint64_t load_int(Kind k, const void* p);
void store_int(Kind k, void* p, uint64_t v);
// Whether v fits in the record's storage of kind k (signed kinds take sign-extended words).
bool fits_storage(Kind k, uint64_t v);

// An array whose items lie in place in the record's wire form (F_INLINE: no count of its
// own; F_CONFORMANT: its count goes before the whole structure).
inline bool in_place(const Member& m) {
    return m.kind == Kind::array && (m.flags & (F_INLINE | F_CONFORMANT));
}
// The row of structure t whose count goes before the structure, if any.
const Member* conformant_row(const Type* t);

// Bytes a member takes in its record (an array row's `size` is that of one item).
size_t storage_size(const Member& m);
// Items an array allocation holds: its talloc size over the item size.
inline size_t capacity_of(const void* p, uint32_t item_size) {
    return p && item_size ? talloc_get_size(p) / item_size : 0;
}

// The row of an array or fixed member's items.
Member item_row(const Member& m);
unsigned member_align(const Member& m, bool n64);
unsigned type_align(const Type* t, bool n64);
unsigned union_arm_align(const Type* u, bool n64);
unsigned union_level_size(const Type* u, bool n64);
// Fewest bytes a member's (or type's) scalars can take: bounds counts before allocating.
uint32_t member_min_wire(const Member& m, bool n64);
uint32_t type_min_wire(const Type* t, bool n64);

// ---- switch and count members --------------------------------------------------------------
const Member* row_at(const Type* t, int32_t offset);
// The row of any kind at `offset` of type t; null when none lies there.
const Member* member_at(const Type* t, uint32_t offset);
// The value of the integer member at `offset` of the record (through an integer cell in
// operations; a null cell reads as 0). False when no integer row lies there.
bool member_value(const Type* t, const uint8_t* rec, int32_t offset, uint64_t* v,
                  const Member** row = nullptr);
// The slot that `level` selects in union u: >= 0 an arm, -1 the empty arm, -2 none (refused).
int level_slot(const Type* u, int64_t level);
// Item count of an array member from its count member, with the row's rule. False when the
// array has no count member.
bool member_count(const Type* t, const uint8_t* rec, const Member& m, uint64_t* n);

// ---- unpacking state -------------------------------------------------------------------------
// A number read with a pointer (the length of a counted string) that its target must agree
// with, keyed by the record that holds both; put once and taken once.
int pending_put(ndr_pull* ndr, const void* key, uint64_t v);
bool pending_take(ndr_pull* ndr, const void* key, uint64_t* v);
// The text of the last error of a whole-structure pull on this thread (for diagnostics).
void set_last_error(const char* text);
const char* last_error();

// ---- hand-written wire forms ---------------------------------------------------------------
// A type whose wire form departs from the rules. A null function falls back on the rows.
struct Form {
    const Type* type;
    unsigned (*align)(bool n64);
    int (*push)(ndr_push* ndr, const uint8_t* rec, unsigned phases);
    int (*pull)(ndr_pull* ndr, uint8_t* rec, void* holder, unsigned phases);
    // Appends the value on one line; false: print the rows instead.
    bool (*print)(std::string& out, const uint8_t* rec);
    uint32_t min_wire;
};
const Form* form_of(const Type* t);

// A member of one record whose wire form departs from the rules (keyed by the containing
// type and the member's offset).
struct MemberForm {
    const Type* container;
    uint32_t offset;
    int (*push)(ndr_push* ndr, const Member& m, const uint8_t* rec, unsigned phases);
    int (*pull)(ndr_pull* ndr, const Member& m, uint8_t* rec, void* holder, unsigned phases);
};
const MemberForm* member_form_of(const Type* container, const Member& m);

// The tables of forms, one a file.
std::span<const Form> sibling_forms();
std::span<const Form> netlogon_forms();
std::span<const MemberForm> netlogon_member_forms();

// SIDs, GUIDs and texts as printed.
std::string sid_text(const dom_sid& sid);
std::string guid_text(const GUID& g);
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
