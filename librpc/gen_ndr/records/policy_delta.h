// Replication delta records of the policy, a trusted domain, an account (privileges and
// quotas) and a secret, with the two small records they hold by value.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

struct netr_QUOTA_LIMITS {
    uint32_t pagedpoollimit;
    uint32_t nonpagedpoollimit;
    uint32_t minimumworkingsetsize;
    uint32_t maximumworkingsetsize;
    uint32_t pagefilelimit;
    uint64_t timelimit; // NTTIME
};
KELTA_DESCRIBED(netr_QUOTA_LIMITS)

// eventauditoptions holds maxauditeventcount + 1 items, the sum taken in 32 bits (so
// 4294967295 reads none); the array must hold that many whenever it is read or sent.
struct netr_DELTA_POLICY {
    uint32_t maxlogsize;
    uint64_t auditretentionperiod; // NTTIME
    uint8_t auditingmode;
    uint32_t maxauditeventcount;
    Array<uint32_t> eventauditoptions;
    lsa_String primary_domain_name;
    Ptr<dom_sid> sid; // dom_sid2
    netr_QUOTA_LIMITS quota_limits;
    uint64_t sequence_num;   // udlong
    uint64_t db_create_time; // NTTIME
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
KELTA_DESCRIBED(netr_DELTA_POLICY)

// There is no unknown5: posix_offset stands between unknown4 and unknown6.
struct netr_DELTA_TRUSTED_DOMAIN {
    lsa_String domain_name;
    uint32_t num_controllers;
    Array<lsa_String> controller_names;
    uint32_t SecurityInformation;
    sec_desc_buf sdbuf;
    lsa_String unknown1;
    lsa_String unknown2;
    lsa_String unknown3;
    lsa_String unknown4;
    uint32_t posix_offset;
    uint32_t unknown6;
    uint32_t unknown7;
    uint32_t unknown8;
};
KELTA_DESCRIBED(netr_DELTA_TRUSTED_DOMAIN)

// privilege_attrib and privilege_name are parallel, both counted by privilege_entries;
// privilege_control is a plain number.
struct netr_DELTA_ACCOUNT {
    uint32_t privilege_entries;
    uint32_t privilege_control;
    Array<uint32_t> privilege_attrib;
    Array<lsa_String> privilege_name;
    netr_QUOTA_LIMITS quotalimits;
    uint32_t system_flags;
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
KELTA_DESCRIBED(netr_DELTA_ACCOUNT)

// An encrypted secret. cipher_data is counted by len and goes out as a varying array whose
// maximum (and the maxlen member) is sent as the larger of maxlen and len, so a peer never
// sees a maximum below the count; maxlen counts nothing in memory.
struct netr_CIPHER_VALUE {
    uint32_t len;
    uint32_t maxlen;
    Array<uint8_t> cipher_data;
};
KELTA_DESCRIBED(netr_CIPHER_VALUE)

struct netr_DELTA_SECRET {
    netr_CIPHER_VALUE current_cipher;
    uint64_t current_cipher_set_time; // NTTIME
    netr_CIPHER_VALUE old_cipher;
    uint64_t old_cipher_set_time; // NTTIME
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
KELTA_DESCRIBED(netr_DELTA_SECRET)

#undef KELTA_MODULE
