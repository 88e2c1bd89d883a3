// UAS logon records: the account information that a UAS logon answers with, and what a
// UAS logoff answers with. Plain records: no counts, arrays, switches or nesting.
#pragma once

#include "librpc/gen_ndr/records/record.h"

#define KELTA_MODULE "netlogon"

// The time_t members are signed: a stored -1 reads -1. `password_age` between them is
// unsigned, and `logon_count` is 32 bits here but 16 in netr_UasLogoffInfo.
struct netr_UasInfo {
    const char* account_name;
    uint32_t priv;
    uint32_t auth_flags;
    uint32_t logon_count;
    uint32_t bad_pw_count;
    kelta::time_t32 last_logon;
    kelta::time_t32 last_logoff;
    kelta::time_t32 logoff_time;
    kelta::time_t32 kickoff_time;
    uint32_t password_age;
    kelta::time_t32 pw_can_change;
    kelta::time_t32 pw_must_change;
    const char* computer;
    const char* domain;
    const char* script_path;
    uint32_t unknown;
};
KELTA_DESCRIBED(netr_UasInfo)

struct netr_UasLogoffInfo {
    uint32_t duration;
    uint16_t logon_count;
};
KELTA_DESCRIBED(netr_UasLogoffInfo)

#undef KELTA_MODULE
