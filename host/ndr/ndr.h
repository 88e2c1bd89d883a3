// NDR for the described records: the platform's entry points.
//
// One walker each for packing, unpacking and printing serves every record: it reads the
// constexpr rows of rows/row.h. Contexts are talloc objects, and what a context makes (the
// packed bytes, error texts) hangs under it. Either may also live in the caller's storage: an
// unpacking context (LocalPull) hangs what it makes under its `mem`, a packing context held in
// place (ndr_push_init_held) under its `owner`, freed when it is released.
#pragma once

#include <talloc.h>

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "rows/row.h"

#define LIBNDR_FLAG_BIGENDIAN 0x1
#define LIBNDR_FLAG_NDR64 0x20000000
#define LIBNDR_FLAG_REF_ALLOC 0x100000
#define NDR_IN 0x10
#define NDR_OUT 0x20

// Error codes. 12 and 18 are fixed by the callers; the others are this library's own.
enum : int {
    NDR_ERR_SUCCESS = 0,
    NDR_ERR_ARRAY_SIZE = 1,    // a count disagrees with its count member
    NDR_ERR_BAD_SWITCH = 2,    // a level with no arm and no default, or disagreeing with its switch
    NDR_ERR_OFFSET = 3,        // a varying array's offset other than 0
    NDR_ERR_CHARCNV = 4,       // text that is not UTF-8 (packing) or not UTF-16 (unpacking)
    NDR_ERR_LENGTH = 5,        // a count above its maximum, or more than the bytes left can hold
    NDR_ERR_STRING = 6,        // text without its NUL, or too long for its place
    NDR_ERR_BUFSIZE = 7,       // too few bytes
    NDR_ERR_RANGE = 8,         // a number too wide for its place on the wire or in the record
    NDR_ERR_NULL_POINTER = 9,  // a null reference pointer or required text
    NDR_ERR_UNION_ARM = 10,    // the union holds one arm while its level selects another
    NDR_ERR_INVALID = 11,      // a call the walker cannot serve (wrong shape, missing switch member)
    NDR_ERR_ALLOC = 12,        // out of memory
    NDR_ERR_NDR64_WORD = 13,   // an NDR64 word above 32 bits where a count is meant
    NDR_ERR_DEPTH = 14,        // records nested deeper than the walker follows
    NDR_ERR_UNREAD_BYTES = 18, // the message holds bytes after the record
};
const char* ndr_map_error2string(int code);

// The units of a counted string that the first phase converted, kept for the second to copy:
// the string's record, its text, and where its units lie among the kept bytes.
struct ndr_kept_text {
    const void* key;
    const char* text;
    uint32_t at, units;
};
// Few enough that the context stays a small allocation, which the allocator serves fastest.
inline constexpr uint32_t kKeptTexts = 12, kInlineKeptBytes = 256;
// Room for the common messages (a logon answer is about 500 bytes) inside the context, so that
// packing them allocates nothing but the context.
inline constexpr uint32_t kInlineDataBytes = 1024;

struct ndr_push {
    void* owner; // talloc parent of what the context makes: itself, or none when held in place
    uint32_t flags;
    uint8_t* data; // `inline_data`, or a larger array under `owner`; `offset` bytes are written
    uint32_t alloc_size;
    uint32_t offset;
    uint32_t ptr_count; // referent ids handed out so far
    const char* error;  // text of the last error, or null
    uint32_t depth;     // nesting of records being written
    ndr_kept_text kept[kKeptTexts];
    uint32_t kept_head, kept_end; // the entries not yet copied
    uint8_t* kept_bytes;          // `inline_kept`, or a larger array under the context
    uint32_t kept_used, kept_room;
    uint8_t inline_kept[kInlineKeptBytes];
    uint8_t inline_data[kInlineDataBytes];
};

// What the first phase of a record leaves for its second (walk.h): the slot it is for and a
// number read with it.
struct ndr_mark {
    const void* key;
    uint64_t value;
};
inline constexpr uint32_t kInlineMarks = 32;

struct ndr_pull {
    uint32_t flags;
    uint32_t data_size;
    uint32_t offset;
    uint32_t relative_highest_offset; // the furthest offset read (unread-byte checks)
    const uint8_t* data;              // the caller's bytes, read in place
    const char* error;                // text of the last error, or null, under `mem`
    TALLOC_CTX* mem;                  // what the context makes hangs here (see pull_mem)
    uint32_t depth;                   // nesting of records being read
    uint64_t budget;                  // bytes the records made from the message may still take
    ndr_mark* marks;                  // `inline_marks`, or a longer array under `mem`
    uint32_t mark_room;               // entries `marks` holds
    uint32_t mark_head, mark_end;     // the entries of the record being read that are not taken
    ndr_mark inline_marks[kInlineMarks];
};

ndr_push* ndr_push_init_ctx(TALLOC_CTX* mem_ctx);
// A context held where the caller keeps it (on its stack): it allocates only for a message
// that outgrows its room, and ndr_push_release frees what it made, with `location` as the
// site of the free.
void ndr_push_init_held(ndr_push* ndr);
void ndr_push_release(ndr_push* ndr, const char* location);
kelta::DATA_BLOB ndr_push_blob(ndr_push* ndr);
ndr_pull* ndr_pull_init_blob(const kelta::DATA_BLOB* blob, TALLOC_CTX* parent);

namespace kelta::ndr {
// A context that reads a message in place from storage of its own, so that reading needs no
// allocation of it: what it makes on the way (error texts, a longer list of marks) hangs under
// a chunk made only when first needed and freed with the context, at `free_site`.
class LocalPull {
  public:
    explicit LocalPull(const DATA_BLOB* blob, const char* free_site = __location__);
    ~LocalPull();
    LocalPull(const LocalPull&) = delete;
    LocalPull& operator=(const LocalPull&) = delete;
    // Null for a blob that no context reads (longer than 4 GiB, or bytes missing).
    ndr_pull* get() { return ok_ ? &ndr_ : nullptr; }

  private:
    ndr_pull ndr_;
    bool ok_;
    const char* free_site_;
};
// The talloc parent of what `ndr` makes, made for a local context when first asked for; null
// when memory ran out.
TALLOC_CTX* pull_mem(ndr_pull* ndr);
} // namespace kelta::ndr

int _ndr_pull_error(ndr_pull* ndr, int code, const char* function, const char* location, const char* format,
                    ...) __attribute__((format(printf, 5, 6)));
int _ndr_push_error(ndr_push* ndr, int code, const char* function, const char* location, const char* format,
                    ...) __attribute__((format(printf, 5, 6)));

// Whole structures, little-endian NDR.
int ndr_push_struct_blob(kelta::DATA_BLOB* out, TALLOC_CTX* mem_ctx, const void* rec,
                         const kelta::Type* type);
int ndr_pull_struct_blob(const kelta::DATA_BLOB* in, TALLOC_CTX* owner, void* rec, const kelta::Type* type);
int ndr_pull_struct_blob_all(const kelta::DATA_BLOB* in, TALLOC_CTX* owner, void* rec,
                             const kelta::Type* type);
// The printed text of a structure, under mem_ctx. Null on failure, with its code in `*err`
// when given: NDR_ERR_ALLOC when memory ran out, NDR_ERR_INVALID for a record of another shape,
// or a union refusal as packing gives it (ndr_print_refuses_union).
char* ndr_print_struct_string(TALLOC_CTX* mem_ctx, const kelta::Type* type, const char* name, const void* rec,
                              int* err = nullptr);

// Whether `err` is one of the codes packing refuses a union with, which printing shares so that
// it shows exactly what packing sends: a level with no arm and no default, or a record that
// holds another arm than its level selects.
constexpr bool ndr_print_refuses_union(int err) {
    return err == NDR_ERR_BAD_SWITCH || err == NDR_ERR_UNION_ARM;
}

// One direction (NDR_IN or NDR_OUT) of an operation record, with the context's flags.
int ndr_push_operation(ndr_push* ndr, int direction, const kelta::Type* op, const void* rec);
int ndr_pull_operation(ndr_pull* ndr, int direction, const kelta::Type* op, void* rec, TALLOC_CTX* owner);
// Its printed form (NDR_IN, NDR_OUT or both), failing as ndr_print_struct_string does.
char* ndr_print_function_string(TALLOC_CTX* mem_ctx, const kelta::Type* op, const char* label, int direction,
                                const void* rec, int* err = nullptr);

// Interface identifiers, as interface tables and binding hold them.
struct GUID {
    uint32_t time_low;
    uint16_t time_mid;
    uint16_t time_hi_and_version;
    uint8_t clock_seq[2];
    uint8_t node[6];
};
struct ndr_syntax_id {
    GUID uuid;
    uint32_t if_version;
};

// Interface tables: calls indexed by operation number; a gap has type == nullptr.
struct ndr_interface_call {
    const char* name;
    const kelta::Type* type;
};
struct ndr_interface_table {
    const char* name;
    ndr_syntax_id syntax_id;
    uint32_t num_calls;
    const ndr_interface_call* calls;
};

namespace kelta {

// Never defined: called only where an interface's operation list breaks its rule, so that
// the build stops with the rule's name in the error.
void operations_ascend_once_each_by_number();

// An operation of an interface's list, with its number.
struct NumberedCall {
    uint32_t opnum;
    ndr_interface_call call;
};

// The calls of an interface table, indexed by operation number, worked out at compile time
// from `ops`: as many as one past the last number. The list must ascend strictly, as the
// method rows do, so each number has one slot of its own and none lies past the table.
template <const auto& ops> constexpr auto calls_by_number() {
    constexpr size_t n = std::size(ops);
    static_assert(n > 0, "an interface has operations");
    std::array<ndr_interface_call, ops[n - 1].opnum + 1> calls{};
    for (size_t i = 0; i < n; i++) {
        if (i > 0 && ops[i].opnum <= ops[i - 1].opnum)
            operations_ascend_once_each_by_number();
        calls[ops[i].opnum] = ops[i].call;
    }
    return calls;
}

} // namespace kelta
