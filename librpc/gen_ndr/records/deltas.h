// The replication delta envelope: an array of entries, each naming the kind of change in
// delta_type and carrying two unions that delta_type switches, one identifying the changed
// object and one carrying its record.
#pragma once

#include "librpc/gen_ndr/records/delta_records.h"
#include "librpc/gen_ndr/records/policy_delta.h"
#include "librpc/gen_ndr/records/user_delta.h"

#define KELTA_MODULE "netlogon"

// The changed object's record, or a modification count, or nothing (deletions carry none).
// The three renames share one record type, and so do the two deletions of levels 20 and 21.
struct netr_DELTA_UNION {
    KELTA_UNION_RECORD;
    uint32_t arm;
    Ptr<netr_DELTA_DOMAIN> domain;
    Ptr<netr_DELTA_GROUP> group;
    Ptr<netr_DELTA_RENAME> rename_group; // also rename_user, rename_alias
    Ptr<netr_DELTA_USER> user;
    Ptr<netr_DELTA_GROUP_MEMBER> group_member;
    Ptr<netr_DELTA_ALIAS> alias;
    Ptr<netr_DELTA_ALIAS_MEMBER> alias_member;
    Ptr<netr_DELTA_POLICY> policy;
    Ptr<netr_DELTA_TRUSTED_DOMAIN> trusted_domain;
    Ptr<netr_DELTA_ACCOUNT> account;
    Ptr<netr_DELTA_SECRET> secret;
    Ptr<netr_DELTA_DELETE_USER> delete_group; // also delete_user
    uint64_t* modified_count;
};
KELTA_DESCRIBED(netr_DELTA_UNION)

// Which object changed: a relative identifier, a SID (sent as dom_sid2) or a secret's name.
struct netr_DELTA_ID_UNION {
    KELTA_UNION_RECORD;
    uint32_t arm;
    uint32_t rid;
    Ptr<dom_sid> sid;
    const char* name;
};
KELTA_DESCRIBED(netr_DELTA_ID_UNION)

// Both unions take the whole 32-bit delta_type as their level, not the 16 bits it reads
// back, so a stored 65537 selects no arm of either.
struct netr_DELTA_ENUM {
    enum16 delta_type;
    netr_DELTA_ID_UNION delta_id_union;
    netr_DELTA_UNION delta_union;
};
KELTA_DESCRIBED(netr_DELTA_ENUM)

struct netr_DELTA_ENUM_ARRAY {
    uint32_t num_deltas;
    Array<netr_DELTA_ENUM> delta_enum;
};
KELTA_DESCRIBED(netr_DELTA_ENUM_ARRAY)

#undef KELTA_MODULE
