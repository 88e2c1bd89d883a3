// A decoder and an encoder written by hand for one message only: the little-endian NDR answer
// of netr_LogonSamLogonEx at validation level 3. They are the yardstick of `make bench`: the
// least a decoder with the walker's checks and the walker's ownership can cost.
//
// Checks, as the walker makes them: every read is bounded; a varying array has offset 0 and
// a count at most its maximum; an array's count agrees with its count member and fits in the
// bytes left before anything is allocated for it; a counted string's length is twice its
// count; a SID has at most 15 sub-authorities, as many as its count word says; text is valid
// UTF-16 up to its first NUL. Ownership: one talloc chunk for each pointer's target (16 for
// the answer of the benchmark), each under the chunk that holds its pointer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace handcoded {

// Codes as the walker numbers them.
enum : int {
    OK = 0,
    ARRAY_SIZE = 1,
    BAD_SWITCH = 2,
    OFFSET = 3,
    CHARCNV = 4,
    LENGTH = 5,
    STRING = 6,
    BUFSIZE = 7,
    RANGE = 8,
    NULL_POINTER = 9,
    INVALID = 11,
    ALLOC = 12,
    UNREAD_BYTES = 18,
};

struct Error {
    int code = OK;
    char text[120] = {};
    // Records a refusal and returns false, so a check reads `return ok || err->fail(...)`.
    [[gnu::cold, gnu::noinline]] bool fail(int c, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
};

struct Sid {
    uint8_t revision;
    uint8_t count;
    uint8_t authority[6];
    uint32_t sub[15];
};

struct RidAttr {
    uint32_t rid;
    uint32_t attributes;
};

struct SidAttr {
    Sid* sid;
    uint32_t attributes;
};

// The six counted strings of the base part, in wire order.
enum Text { ACCOUNT_NAME, FULL_NAME, LOGON_SCRIPT, PROFILE_PATH, HOME_DIRECTORY, HOME_DRIVE, TEXTS };

struct BaseInfo {
    uint64_t times[6]; // logon, logoff, kickoff, last, allow and force password change
    char* texts[TEXTS];
    uint16_t logon_count;
    uint16_t bad_password_count;
    uint32_t rid;
    uint32_t primary_gid;
    uint32_t group_count;
    RidAttr* rids;
    uint32_t user_flags;
    uint8_t key[16];
    char* logon_server; // the two large counted strings
    char* logon_domain;
    Sid* domain_sid;
    uint8_t lm_key[8];
    uint32_t acct_flags;
    uint32_t sub_auth_status;
    uint64_t last_successful_logon;
    uint64_t last_failed_logon;
    uint32_t failed_logon_count;
    uint32_t reserved;
};

struct SamInfo3 {
    BaseInfo base;
    uint32_t sidcount;
    SidAttr* sids;
};

struct Validation {
    uint16_t level; // always 3: the one arm this decoder knows
    SamInfo3* sam3;
};

// The output part of the call; the chunk that holds it owns everything it points to.
struct Answer {
    Validation* validation;
    uint8_t* authoritative;
    uint32_t* flags;
    uint32_t result;
};

// Fills `*out`, whose chunk becomes the parent of every target; on failure the targets made so
// far stay under it, to be freed with it.
bool decode(const uint8_t* data, size_t size, Answer* out, Error* err);

// The bytes of `in`, the first `*size` of a talloc chunk under `ctx`; null on failure.
uint8_t* encode(void* ctx, const Answer* in, uint32_t* size, Error* err);

} // namespace handcoded
