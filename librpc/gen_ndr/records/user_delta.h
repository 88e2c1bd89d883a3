// The replication delta of one user account (the user arm of netr_DELTA_UNION) and the
// private-data block it holds by value.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

// The account's private data as the server encrypted it: the bytes are secret, their count
// is DataLength, and the flag says how they were protected.
struct netr_USER_PRIVATE_INFO {
    uint8_t SensitiveDataFlag;
    uint32_t DataLength;
    Array<uint8_t> SensitiveData;
};
KELTA_DESCRIBED(netr_USER_PRIVATE_INFO)

// There is no unknown1: profile_path stands between sdbuf and unknown2.
struct netr_DELTA_USER {
    lsa_String account_name;
    lsa_String full_name;
    uint32_t rid;
    uint32_t primary_gid;
    lsa_String home_directory;
    lsa_String home_drive;
    lsa_String logon_script;
    lsa_String description;
    lsa_String workstations;
    uint64_t last_logon;  // NTTIME
    uint64_t last_logoff; // NTTIME
    samr_LogonHours logon_hours;
    uint16_t bad_password_count;
    uint16_t logon_count;
    uint64_t last_password_change; // NTTIME
    uint64_t acct_expiry;          // NTTIME
    uint32_t acct_flags;
    samr_Password lmpassword;
    samr_Password ntpassword;
    uint8_t nt_password_present;
    uint8_t lm_password_present;
    uint8_t password_expired;
    lsa_String comment;
    lsa_BinaryString parameters;
    uint16_t country_code;
    uint16_t code_page;
    netr_USER_PRIVATE_INFO user_private_info;
    uint32_t SecurityInformation;
    sec_desc_buf sdbuf;
    lsa_String profile_path;
    lsa_String unknown2;
    lsa_String unknown3;
    lsa_String unknown4;
    uint32_t unknown5;
    uint32_t unknown6;
    uint32_t unknown7;
    uint32_t unknown8;
};
KELTA_DESCRIBED(netr_DELTA_USER)

#undef KELTA_MODULE
