// Replication delta records of the domain object, groups, aliases, their memberships,
// renames and the deletion of a group or user. Each travels behind a pointer arm of
// netr_DELTA_UNION; the level of the carrying entry alone tells a group rename from a user
// or alias rename, and a group deletion from a user deletion.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

struct netr_DELTA_DOMAIN {
    lsa_String domain_name;
    lsa_String oem_information;
    kelta::dlong force_logoff_time;
    uint16_t min_password_length;
    uint16_t password_history_length;
    kelta::dlong max_password_age;
    kelta::dlong min_password_age;
    uint64_t sequence_num;       // udlong
    uint64_t domain_create_time; // NTTIME
    uint32_t SecurityInformation;
    sec_desc_buf sdbuf;
    lsa_BinaryString account_lockout;
    lsa_String unknown2;
    lsa_String unknown3;
    lsa_String unknown4;
    uint32_t logon_to_chgpass;
    uint32_t unknown6;
    uint32_t unknown7;
    uint32_t unknown8;
};
KELTA_DESCRIBED(netr_DELTA_DOMAIN)

struct netr_DELTA_GROUP {
    lsa_String group_name;
    uint32_t rid;
    uint32_t attributes;
    lsa_String description;
    uint32_t SecurityInformation;
    sec_desc_buf sdbuf;
    lsa_String unknown1;
    lsa_String unknown2;
    lsa_String unknown3;
    lsa_String unknown4;
    uint32_t unknown5;
    uint32_t unknown6;
    uint32_t unknown7;
    uint32_t unknown8;
};
KELTA_DESCRIBED(netr_DELTA_GROUP)

struct netr_DELTA_RENAME {
    lsa_String OldName;
    lsa_String NewName;
    lsa_String unknown1;
    lsa_String unknown2;
    lsa_String unknown3;
    lsa_String unknown4;
    uint32_t unknown5;
    uint32_t unknown6;
    uint32_t unknown7;
    uint32_t unknown8;
};
KELTA_DESCRIBED(netr_DELTA_RENAME)

// rids and attribs are parallel: item i of attribs belongs to item i of rids, and the one
// count, which follows both arrays, must not exceed either of them.
struct netr_DELTA_GROUP_MEMBER {
    Array<uint32_t> rids;
    Array<uint32_t> attribs;
    uint32_t num_rids;
    uint32_t unknown1;
    uint32_t unknown2;
    uint32_t unknown3;
    uint32_t unknown4;
};
KELTA_DESCRIBED(netr_DELTA_GROUP_MEMBER)

// Not netr_DELTA_GROUP's order: no attributes, sdbuf before description, and the unnamed
// strings start at unknown2.
struct netr_DELTA_ALIAS {
    lsa_String alias_name;
    uint32_t rid;
    uint32_t SecurityInformation;
    sec_desc_buf sdbuf;
    lsa_String description;
    lsa_String unknown2;
    lsa_String unknown3;
    lsa_String unknown4;
    uint32_t unknown5;
    uint32_t unknown6;
    uint32_t unknown7;
    uint32_t unknown8;
};
KELTA_DESCRIBED(netr_DELTA_ALIAS)

// The member SIDs are one embedded lsa_SidArray, which carries its own count.
struct netr_DELTA_ALIAS_MEMBER {
    lsa_SidArray sids;
    uint32_t unknown1;
    uint32_t unknown2;
    uint32_t unknown3;
    uint32_t unknown4;
};
KELTA_DESCRIBED(netr_DELTA_ALIAS_MEMBER)

struct netr_DELTA_DELETE_USER {
    const char* account_name;
    lsa_String unknown1;
    lsa_String unknown2;
    lsa_String unknown3;
    lsa_String unknown4;
    uint32_t unknown5;
    uint32_t unknown6;
    uint32_t unknown7;
    uint32_t unknown8;
};
KELTA_DESCRIBED(netr_DELTA_DELETE_USER)

#undef KELTA_MODULE
