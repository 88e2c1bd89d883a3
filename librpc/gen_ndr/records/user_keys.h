// The password keys of one user account as account replication carries them. The whole
// tree is one record: every level lies by value in netr_USER_KEYS, and only the two history
// byte arrays are allocations of their own.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

// One key: the 16-byte hash with its length, size and flags.
struct netr_USER_KEY16 {
    uint16_t length;
    uint16_t size;
    uint32_t flags;
    samr_Password pwd;
};
KELTA_DESCRIBED(netr_USER_KEY16)

// The histories are counted by nt_length and lm_length (never by the size members, which are
// plain numbers) and lie in place on the wire, right after the six numbers, with no count of
// their own: the length members are all a reader has to go by.
struct netr_PasswordHistory {
    uint16_t nt_length;
    uint16_t nt_size;
    uint32_t nt_flags;
    uint16_t lm_length;
    uint16_t lm_size;
    uint32_t lm_flags;
    Array<uint8_t> nt_history;
    Array<uint8_t> lm_history;
};
KELTA_DESCRIBED(netr_PasswordHistory)

struct netr_USER_KEYS2 {
    netr_USER_KEY16 lmpassword;
    netr_USER_KEY16 ntpassword;
    netr_PasswordHistory history;
};
KELTA_DESCRIBED(netr_USER_KEYS2)

// A structure despite its name: one member, no switch, no arms.
struct netr_USER_KEY_UNION {
    netr_USER_KEYS2 keys2;
};
KELTA_DESCRIBED(netr_USER_KEY_UNION)

struct netr_USER_KEYS {
    uint32_t version;
    netr_USER_KEY_UNION keys;
};
KELTA_DESCRIBED(netr_USER_KEYS)

#undef KELTA_MODULE
