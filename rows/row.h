// The row vocabulary: how a record member is described, worked out from the C++ member
// itself.
//
// Every structure, union and operation record is a plain C++ struct plus one constexpr table
// of Member rows. The rows drive Python conversion, NDR push/pull/print and argument packing
// alike, so a member is described exactly once. Kind, offset and item type come from the
// member's C++ type. This layer knows no record and no wire rule (it only keeps a slot of
// cache for the NDR layer): both the NDR walker and the Python conventions stand on it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kelta {

struct Type;

// ---- the vocabulary of record members -------------------------------------------------

// A pointer to a structure, with the talloc allocation that holds the target beside it:
// the target may lie inside another allocation (an embedded member of someone else's
// record), and talloc can only take references on an allocation's start.
template <class T> struct Ptr {
    T* p = nullptr;
    void* owner = nullptr;
};
// A pointer to an array that is always an allocation of its own, so its capacity is
// talloc_get_size(p) / sizeof(T) whatever the count member claims.
template <class T> struct Array { T* p = nullptr; };
// A pointer to a cell (its own allocation) that holds a structure pointer: the output
// "pointer to a pointer" of operations.
template <class T> struct PtrCell { Ptr<T>* cell = nullptr; };
// A pointer to a cell that holds a text pointer.
struct TextCell {
    const char** cell = nullptr;
};
struct DATA_BLOB {
    uint8_t* data = nullptr;
    size_t length = 0;
};

// Integers whose wire form or Python reading differs from their storage get a type of
// their own, so the row can tell them apart.
enum class enum16 : uint32_t {}; // 16-bit enumeration held in 32 bits: reads low 16 bits
enum class enum8 : uint32_t {};  // the `...8Bit` enumerations: 1 byte on the wire
enum class hyper : uint64_t {};  // 8 bytes aligned to 8 (NTTIME/udlong are plain uint64_t)
enum class u3264 : uint32_t {};  // a word: 4 bytes in NDR, 8 in NDR64
enum class WERROR : uint32_t {};
enum class NTSTATUS : uint32_t {};
using time_t32 = int32_t; // time_t
using dlong = int64_t;

enum class Kind : uint8_t {
    u8,
    u16,
    u32,
    e16,
    e8,
    u64,
    hyper,
    u3264,
    i32,
    i64,
    werror,
    ntstatus,
    text,     // const char*: UTF-8 in memory; UTF-16 on the wire unless `utf8`
    embedded, // structure held by value
    pointer,  // Ptr<T>
    array,    // Array<T>, counted by another member
    fixed,    // T[N] held in place
    blob,     // DATA_BLOB
    union_,   // union record held by value, switched by another member
    // pointer levels that only operation records have
    intref,   // uint8_t*/uint32_t*/uint64_t*/enum16*: a reference pointer to an integer cell
    textcell, // TextCell
    ptrcell,  // PtrCell<T>
    unionref, // U*: a reference pointer to a union record of its own allocation
};

// Row flags.
enum : uint16_t {
    F_REQUIRED = 1 << 0,   // text/structure that refuses None (reference pointer)
    F_UTF8 = 1 << 1,       // text is UTF-8 on the wire (base type uint8)
    F_IN = 1 << 2,         // operation member of the input part: its path is "in.x"
    F_OUT = 1 << 3,        // operation member of the output part: its path is "out.x"
    F_HIDDEN = 1 << 4,     // operation length parameter set from its list argument
    F_SID2 = 1 << 5,       // dom_sid2: a word with the sub-authority count precedes the SID
    F_VARYING = 1 << 6,    // array is varying: maximum, 0, count; the maximum the larger of the count and
                           // .max_by()'s member
    F_INLINE = 1 << 7,     // text/bytes held in place on the wire (CSDVersion, histories)
    F_RESULT = 1 << 8,     // the operation's status: the row of `out.result`
    F_LIST_KEEP = 1 << 9,  // list write keeps the old array (counted array / list held in record)
    F_ENUM_WIRE = 1 << 10, // integer sent as an enumeration: 2 bytes, 4 in NDR64
    F_SECRET = 1 << 11,    // printed as <redacted>; its attribute reads as ever
    // A list held in the record: on the wire its count comes before the structure and its
    // items after the count member; never None; a write swaps in the new items only when all
    // converted, and keeps the old block.
    F_CONFORMANT = 1 << 12,
    // An enumeration held and read at full width: a cell made for it is named after the
    // enumeration, as those of the 16- and 8-bit enumerations are.
    F_ENUM = 1 << 13,
    // A counted array: never None after a write, and a write keeps the old array.
    F_COUNTED = F_REQUIRED | F_LIST_KEEP,
};

// How an array's item count follows from its count member.
enum class Count : uint8_t {
    plain,    // the count member's value
    half,     // value / 2 (lsa_BinaryString: a byte length over 16-bit words)
    bits,     // (value + 7) / 8 (samr_LogonHours: units per week)
    plus_one, // value + 1 (eventauditoptions)
};

// The items an array holds by its count member's value `v`: the one reading of a count rule,
// for attributes, packing, unpacking and printing alike. A derived count is a 32-bit number,
// worked out in unsigned 32-bit arithmetic as the wire's counts are, so a maxauditeventcount
// of 4294967295 gives no item.
constexpr uint64_t items_by(Count rule, uint64_t v) {
    auto n = uint32_t(v);
    switch (rule) {
    case Count::half:
        return n / 2;
    case Count::bits:
        return uint32_t(n + 7) / 8;
    case Count::plus_one:
        return uint32_t(n + 1);
    case Count::plain:
        break;
    }
    return v;
}

// Never defined, and called only where a row breaks a rule of the row format. Rows are worked
// out at compile time, so such a row stops the build with the rule's name in the error.
void side_comes_from_the_row_path();
void base_type_repeats_what_the_row_holds();
void number_row_names_its_base_type();
void base_type_names_another_width_than_the_member();
void result_comes_from_the_row_path();
void result_is_a_status();
void dom_sid2_is_said_by_its_flag();
void sid2_flag_needs_a_sid_pointer();

struct Member {
    const char* name;
    const char* base; // base type name for doc strings
    uint32_t offset;
    Kind kind;
    Kind item = Kind::u8; // element kind of arrays, target kind of intref/fixed
    uint16_t flags = 0;
    uint32_t extent = 0;        // fixed arrays: N; integer cells: width in bytes
    uint32_t size = 0;          // bytes of the member in the record (or of one item)
    int32_t count = -1;         // offset of the count member (arrays), -1 if none
    int32_t sw = -1;            // offset of the switch member (unions), -1 if none
    int32_t maximum = -1;       // varying arrays: offset of the member sent as the maximum, -1 if none
    uint32_t mask = 0;          // switch value mask (0: whole field)
    const Type* type = nullptr; // structure/union/item type
    Count rule = Count::plain;

    constexpr Member by(uint32_t count_offset) const {
        Member m = *this;
        m.count = int32_t(count_offset);
        return m;
    }
    // A varying array's maximum goes out as the larger of this member and the count.
    constexpr Member max_by(uint32_t maximum_offset) const {
        Member m = *this;
        m.maximum = int32_t(maximum_offset);
        return m;
    }
    constexpr Member on(uint32_t switch_offset, uint32_t sw_mask = 0) const {
        Member m = *this;
        m.sw = int32_t(switch_offset);
        m.mask = sw_mask;
        return m;
    }
    // F_SID2 sends a SID pointer's target with its sub-authority count before it, which is
    // what the base type "dom_sid2" says: the flag says both.
    constexpr Member with(uint16_t f) const {
        if (f & (F_IN | F_OUT))
            side_comes_from_the_row_path();
        if (f & F_RESULT)
            result_comes_from_the_row_path();
        Member m = *this;
        m.flags |= f;
        if (f & F_SID2) {
            if (kind != Kind::pointer || !base || std::string_view(base) != "dom_sid")
                sid2_flag_needs_a_sid_pointer();
            m.base = "dom_sid2";
        }
        return m;
    }
    constexpr Member counted(Count r) const {
        Member m = *this;
        m.rule = r;
        return m;
    }
};

// One level of a union's level table: which slot (index into the union's members) a level
// selects; slot -1 is the empty arm. A row with level kDefault gives the arm of every level
// the table does not list; a union without one refuses unlisted levels. Tables are written
// naming each arm by its member (KELTA_LEVELS), and the slots worked out from the rows.
inline constexpr int64_t kDefault = INT64_MIN;
struct Level {
    int64_t level;
    int16_t slot;
};

enum class Shape : uint8_t { structure, union_, operation };

enum : uint8_t {
    T_PUBLIC = 1 << 0,   // has __ndr_pack__/__ndr_unpack__/__ndr_print__
    T_SECRET = 1 << 1,   // printed as <redacted> (password hashes, session keys)
    T_LEVEL16 = 1 << 2,  // union: the level is 2 bytes on the wire (4 in NDR64)
    T_NO_PAD = 1 << 3,   // structure: no alignment padding of its own before or after
    T_NO_LEVEL = 1 << 4, // union: the arm alone, no level on the wire
};

// A record's own wire form, where it departs from what its rows say: defined by the NDR layer
// (host/ndr/walk.h), written beside the record's rows and named by its description.
struct WireForm;

// What the layers work out from a description at run time and keep, beside the description so
// that the description itself stays constant. Each field belongs to one layer; atomics, as
// any thread may be first to work a fact out.
struct TypeCache {
    std::atomic<uint8_t> wire_align[2] = {}; // the NDR layer: alignment in NDR and NDR64, 0 until known
    std::atomic<uint8_t> wire_maxima = 0;    // the NDR layer: 1 no varying array names a maximum, 2 one does
    // the NDR layer: 1 no row's count goes before the structure, i + 2 row i's does
    std::atomic<uint32_t> wire_conformant = 0;
    // the NDR layer: how the type is packed and unpacked in NDR and NDR64, null until made
    std::atomic<const void*> wire_plan[2] = {};
};

struct Type {
    const char* name;    // interface name: "netr_SamInfo3", "netlogon_server_pipe_state"
    const char* py_name; // Python type name: "netlogon.netr_SamInfo3"
    uint32_t size;
    const Member* members;
    uint16_t count;
    Shape shape;
    uint8_t flags = 0;
    const Level* levels = nullptr;
    uint16_t nlevels = 0;
    uint32_t opnum = 0;             // operations
    const WireForm* form = nullptr; // its own wire form, if any
    TypeCache* cache = nullptr;     // null for a description made on the fly
};

// ---- working out a row from the C++ member ------------------------------------------

template <class T> struct is_ptr : std::false_type {};
template <class T> struct is_ptr<Ptr<T>> : std::true_type { using item = T; };
template <class T> struct is_array : std::false_type {};
template <class T> struct is_array<Array<T>> : std::true_type { using item = T; };
template <class T> struct is_ptrcell : std::false_type {};
template <class T> struct is_ptrcell<PtrCell<T>> : std::true_type { using item = T; };
template <class T, class = void> struct is_union_record : std::false_type {};
template <class T> struct is_union_record<T, std::void_t<typename T::kelta_union>> : std::true_type {};

// Each record type declares `constexpr const kelta::Type* describe(T*)` and its name,
// `constexpr const char* described_name(T*)`, beside itself (KELTA_DESCRIBED); found by
// argument-dependent or ordinary lookup.
template <class T> constexpr const Type* type_of() {
    return describe(static_cast<T*>(nullptr));
}

// A record with a wire form of its own declares `constexpr const kelta::WireForm*
// record_form(T*)` beside itself (KELTA_WIRE_FORM); every other record has none.
constexpr const WireForm* record_form(const void*) {
    return nullptr;
}
template <class T> constexpr const WireForm* form_for(T* record) {
    return record_form(record);
}

template <class T> constexpr Kind scalar_kind() {
    if constexpr (std::is_same_v<T, uint8_t>)
        return Kind::u8;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return Kind::u16;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return Kind::u32;
    else if constexpr (std::is_same_v<T, enum16>)
        return Kind::e16;
    else if constexpr (std::is_same_v<T, enum8>)
        return Kind::e8;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return Kind::u64;
    else if constexpr (std::is_same_v<T, hyper>)
        return Kind::hyper;
    else if constexpr (std::is_same_v<T, u3264>)
        return Kind::u3264;
    else if constexpr (std::is_same_v<T, int32_t>)
        return Kind::i32;
    else if constexpr (std::is_same_v<T, int64_t>)
        return Kind::i64;
    else if constexpr (std::is_same_v<T, WERROR>)
        return Kind::werror;
    else if constexpr (std::is_same_v<T, NTSTATUS>)
        return Kind::ntstatus;
    else if constexpr (std::is_same_v<T, const char*>)
        return Kind::text;
    else if constexpr (std::is_same_v<T, DATA_BLOB>)
        return Kind::blob;
    else if constexpr (std::is_same_v<T, TextCell>)
        return Kind::textcell;
    else if constexpr (is_union_record<T>::value)
        return Kind::union_;
    else
        return Kind::embedded;
}
constexpr bool is_integer_kind(Kind k) {
    return k <= Kind::ntstatus;
}

// Points a row at the record T that its member holds, points to or lists. Unless the row
// says another, the record's name is the row's base type.
template <class T> constexpr void hold(Member& m) {
    m.type = type_of<T>();
    m.base = described_name(static_cast<T*>(nullptr));
}
template <class T> constexpr void hold_items(Member& m) {
    if constexpr (std::is_class_v<T> && !std::is_same_v<T, DATA_BLOB> && !std::is_same_v<T, TextCell>)
        hold<T>(m);
}

constexpr bool is_text_kind(Kind k) {
    return k == Kind::text || k == Kind::textcell;
}

// The names that say how wide a number is, each with the kind that holds it; a kind's first
// name is the base type its rows take unless they name an enumeration or a bit set. The
// enumerations held wider than on the wire have no name of their own: their rows name theirs.
struct WidthName {
    Kind kind;
    const char* name;
};
inline constexpr WidthName kWidthNames[] = {
    {Kind::u8, "uint8"},   {Kind::u16, "uint16"},    {Kind::u32, "uint32"},        {Kind::u64, "udlong"},
    {Kind::u64, "NTTIME"}, {Kind::hyper, "hyper"},   {Kind::u3264, "uint3264"},    {Kind::i32, "time_t"},
    {Kind::i64, "dlong"},  {Kind::werror, "WERROR"}, {Kind::ntstatus, "NTSTATUS"},
};
// Whether `name` says a width: one of the names above, or "int"/"uint" and a number of bits.
constexpr bool names_a_width(std::string_view name) {
    for (const WidthName& w : kWidthNames)
        if (name == w.name)
            return true;
    std::string_view bits = name.starts_with("uint")  ? name.substr(4)
                            : name.starts_with("int") ? name.substr(3)
                                                      : "";
    return !bits.empty() && bits.find_first_not_of("0123456789") == std::string_view::npos;
}
constexpr const char* width_name_of(Kind k) {
    for (const WidthName& w : kWidthNames)
        if (w.kind == k)
            return w.name;
    return nullptr;
}
constexpr bool width_names_kind(std::string_view name, Kind k) {
    for (const WidthName& w : kWidthNames)
        if (w.kind == k && name == w.name)
            return true;
    return false;
}

// The base type of a number row (`k` the number's kind: the member's, its items' or its
// cell's): the width its kind says, unless the row names an enumeration or a bit set. A named
// width must be the member's, and not the one its kind says already.
constexpr const char* number_base(Kind k, const char* stated) {
    const char* width = width_name_of(k);
    if (!stated) {
        if (!width)
            number_row_names_its_base_type();
        return width;
    }
    if (width && std::string_view(stated) == width)
        base_type_repeats_what_the_row_holds();
    else if (names_a_width(stated) && !width_names_kind(stated, k))
        base_type_names_another_width_than_the_member();
    return stated;
}

// The part of an operation that a row belongs to, as its path says: "in.x" or "out.x".
constexpr uint16_t side_of(std::string_view path) {
    return path.starts_with("in.") ? F_IN : path.starts_with("out.") ? F_OUT : 0;
}

// The row of a member of C++ type F at `offset`, named by its path. `base`, the base type that
// doc strings show, is said only where it tells something: a number names an enumeration, a
// bit set or NTTIME, a text one other than its characters' width. Every other row takes it
// from what it holds: the number's width, the record's name, "DATA_BLOB", "dom_sid2" with
// F_SID2 (`Member::with`), or a text's width once its flags are known (`finished`). An
// operation's `out.result` is its status.
template <class F> constexpr Member row(const char* path, uint32_t offset, const char* base = nullptr) {
    Member m{path, nullptr, offset, Kind::u8};
    m.flags = side_of(path);
    m.size = sizeof(F);
    if constexpr (is_ptr<F>::value) {
        m.kind = Kind::pointer;
        hold<typename is_ptr<F>::item>(m);
    } else if constexpr (is_array<F>::value) {
        using I = typename is_array<F>::item;
        m.kind = Kind::array;
        m.item = scalar_kind<I>();
        m.size = sizeof(I);
        hold_items<I>(m);
    } else if constexpr (is_ptrcell<F>::value) {
        m.kind = Kind::ptrcell;
        hold<typename is_ptrcell<F>::item>(m);
    } else if constexpr (std::is_array_v<F>) {
        using I = std::remove_extent_t<F>;
        m.kind = Kind::fixed;
        m.item = scalar_kind<I>();
        m.extent = std::extent_v<F>;
        m.size = sizeof(I);
        hold_items<I>(m);
    } else if constexpr (std::is_pointer_v<F> && !std::is_same_v<F, const char*>) {
        using I = std::remove_pointer_t<F>;
        if constexpr (is_union_record<I>::value) {
            m.kind = Kind::unionref;
            hold<I>(m);
        } else {
            m.kind = Kind::intref;
            m.item = scalar_kind<I>();
            m.extent = sizeof(I);
        }
    } else {
        constexpr Kind k = scalar_kind<F>();
        m.kind = k;
        if constexpr (k == Kind::embedded || k == Kind::union_)
            hold<F>(m);
        else if constexpr (k == Kind::blob)
            m.base = "DATA_BLOB";
    }
    if (std::string_view(path) == "out.result") {
        if (m.kind != Kind::ntstatus && m.kind != Kind::werror)
            result_is_a_status();
        m.flags |= F_RESULT;
    }
    if (base && std::string_view(base) == "dom_sid2")
        dom_sid2_is_said_by_its_flag();
    if (base && m.base && std::string_view(base) == m.base)
        base_type_repeats_what_the_row_holds();
    if (is_integer_kind(m.kind))
        m.base = number_base(m.kind, base);
    else if ((m.kind == Kind::array || m.kind == Kind::fixed || m.kind == Kind::intref) &&
             is_integer_kind(m.item))
        m.base = number_base(m.item, base);
    else if (base)
        m.base = base;
    else if (!m.base && !is_text_kind(m.kind))
        number_row_names_its_base_type();
    return m;
}

// A table of rows as KELTA_ROWS makes it, with what only all of a row's flags decide filled
// in: a text's base type is the width of its characters on the wire.
template <size_t N> constexpr std::array<Member, N> finished(std::array<Member, N> rows) {
    for (Member& m : rows) {
        if (!is_text_kind(m.kind))
            continue;
        const char* width = (m.flags & F_UTF8) ? "uint8" : "uint16";
        if (m.base && std::string_view(m.base) == width)
            base_type_repeats_what_the_row_holds();
        if (!m.base)
            m.base = width;
    }
    return rows;
}

// The argument packer of a client call has this many targets, so no operation may take more
// parameters: refused when the rows compile rather than when the call is first made.
inline constexpr size_t kMaxParameters = 16;
template <size_t N> constexpr size_t parameter_count(const std::array<Member, N>& rows) {
    size_t n = 0;
    for (const Member& m : rows)
        n += (m.flags & F_IN) && !(m.flags & F_HIDDEN);
    return n;
}

} // namespace kelta
