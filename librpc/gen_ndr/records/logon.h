// Logon request records: the identity block that every request begins with, the three
// request forms (password, network challenge-response, generic package data) and the union
// that holds a pointer to one of them according to the logon level.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

struct netr_IdentityInfo {
    lsa_String domain_name;
    uint32_t parameter_control;
    uint64_t logon_id;
    lsa_String account_name;
    lsa_String workstation;
};
KELTA_DESCRIBED(netr_IdentityInfo)

struct netr_PasswordInfo {
    netr_IdentityInfo identity_info;
    samr_Password lmpassword;
    samr_Password ntpassword;
};
KELTA_DESCRIBED(netr_PasswordInfo)

// `data` holds `length` bytes; `size` is a separate number that only the wire form reads
// (it goes out as the larger of itself and `length`).
struct netr_ChallengeResponse {
    uint16_t length;
    uint16_t size;
    Array<uint8_t> data;
};
KELTA_DESCRIBED(netr_ChallengeResponse)

struct netr_NetworkInfo {
    netr_IdentityInfo identity_info;
    uint8_t challenge[8];
    netr_ChallengeResponse nt;
    netr_ChallengeResponse lm;
};
KELTA_DESCRIBED(netr_NetworkInfo)

struct netr_GenericInfo {
    netr_IdentityInfo identity_info;
    lsa_String package_name;
    uint32_t length;
    Array<uint8_t> data;
};
KELTA_DESCRIBED(netr_GenericInfo)

// Levels 1, 3, 5 and 7 share the password arm, 2 and 6 the network arm; every other level
// is the empty arm. The level travels beside the union (`logon_level`), never inside it.
struct netr_LogonLevel {
    KELTA_UNION_RECORD;
    uint32_t arm;
    Ptr<netr_PasswordInfo> password;
    Ptr<netr_NetworkInfo> network;
    Ptr<netr_GenericInfo> generic;
};
KELTA_DESCRIBED(netr_LogonLevel)

#undef KELTA_MODULE
