// Validation records: what a domain controller answers about a user whose logon it has
// validated. The common account block, the four answer forms built on it or beside it, the
// two session keys and the union that points to one answer according to the validation level.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

struct netr_UserSessionKey {
    uint8_t key[16];
};
KELTA_DESCRIBED(netr_UserSessionKey)

struct netr_LMSessionKey {
    uint8_t key[8];
};
KELTA_DESCRIBED(netr_LMSessionKey)

struct netr_SidAttr {
    Ptr<dom_sid> sid; // dom_sid2
    uint32_t attributes;
};
KELTA_DESCRIBED(netr_SidAttr)

// The eight NTTIME members are raw 64-bit values, never converted.
struct netr_SamBaseInfo {
    uint64_t logon_time;
    uint64_t logoff_time;
    uint64_t kickoff_time;
    uint64_t last_password_change;
    uint64_t allow_password_change;
    uint64_t force_password_change;
    lsa_String account_name;
    lsa_String full_name;
    lsa_String logon_script;
    lsa_String profile_path;
    lsa_String home_directory;
    lsa_String home_drive;
    uint16_t logon_count;
    uint16_t bad_password_count;
    uint32_t rid;
    uint32_t primary_gid;
    samr_RidWithAttributeArray groups;
    uint32_t user_flags;
    netr_UserSessionKey key;
    lsa_StringLarge logon_server;
    lsa_StringLarge logon_domain;
    Ptr<dom_sid> domain_sid; // dom_sid2
    netr_LMSessionKey LMSessKey;
    uint32_t acct_flags;
    uint32_t sub_auth_status;
    uint64_t last_successful_logon;
    uint64_t last_failed_logon;
    uint32_t failed_logon_count;
    uint32_t reserved;
};
KELTA_DESCRIBED(netr_SamBaseInfo)

struct netr_SamInfo2 {
    netr_SamBaseInfo base;
};
KELTA_DESCRIBED(netr_SamInfo2)

struct netr_SamInfo3 {
    netr_SamBaseInfo base;
    uint32_t sidcount;
    Array<netr_SidAttr> sids;
};
KELTA_DESCRIBED(netr_SamInfo3)

// Repeats the members of netr_SamInfo3 in a record of its own: a separate type, not an
// extension. On the wire `unknown4` is ten unused counted strings, so every second number
// there is a word; the record keeps the twenty numbers as the caller sees them.
struct netr_SamInfo6 {
    netr_SamBaseInfo base;
    uint32_t sidcount;
    Array<netr_SidAttr> sids;
    lsa_String dns_domainname;
    lsa_String principal_name;
    uint32_t unknown4[20];
};
KELTA_DESCRIBED(netr_SamInfo6)
KELTA_WIRE_FORM(netr_SamInfo6)

// Its own `logon_domain` and `logon_server` are lsa_String, where netr_SamBaseInfo uses
// lsa_StringLarge for members of the same names.
struct netr_PacInfo {
    uint32_t pac_size;
    Array<uint8_t> pac;
    lsa_String logon_domain;
    lsa_String logon_server;
    lsa_String principal_name;
    uint32_t auth_size;
    Array<uint8_t> auth;
    netr_UserSessionKey user_session_key;
    uint32_t expansionroom[10];
    lsa_String unknown1;
    lsa_String unknown2;
    lsa_String unknown3;
    lsa_String unknown4;
};
KELTA_DESCRIBED(netr_PacInfo)

struct netr_GenericInfo2 {
    uint32_t length;
    Array<uint8_t> data;
};
KELTA_DESCRIBED(netr_GenericInfo2)

// Levels 2 to 6 each have an arm of their own; level 1 and every other level is the empty
// arm. The level travels beside the union (`validation_level`), never inside it.
struct netr_Validation {
    KELTA_UNION_RECORD;
    uint32_t arm;
    Ptr<netr_SamInfo2> sam2;
    Ptr<netr_SamInfo3> sam3;
    Ptr<netr_PacInfo> pac;
    Ptr<netr_GenericInfo2> generic;
    Ptr<netr_SamInfo6> sam6;
};
KELTA_DESCRIBED(netr_Validation)

#undef KELTA_MODULE
