// LogonControl records: the four forms of the status report (one per query level), the
// union that points to one of them, and the union of the argument whose form the function
// code selects.
#pragma once

#include "librpc/gen_ndr/records/record.h"

#define KELTA_MODULE "netlogon"

using kelta::Ptr;

// `flags` is stored whole: no bit is checked or masked.
struct netr_NETLOGON_INFO_1 {
    uint32_t flags;
    kelta::WERROR pdc_connection_status;
};
KELTA_DESCRIBED(netr_NETLOGON_INFO_1)

struct netr_NETLOGON_INFO_2 {
    uint32_t flags;
    kelta::WERROR pdc_connection_status;
    const char* trusted_dc_name;
    kelta::WERROR tc_connection_status;
};
KELTA_DESCRIBED(netr_NETLOGON_INFO_2)

struct netr_NETLOGON_INFO_3 {
    uint32_t flags;
    uint32_t logon_attempts;
    uint32_t unknown1;
    uint32_t unknown2;
    uint32_t unknown3;
    uint32_t unknown4;
    uint32_t unknown5;
};
KELTA_DESCRIBED(netr_NETLOGON_INFO_3)

struct netr_NETLOGON_INFO_4 {
    const char* trusted_dc_name;
    const char* trusted_domain_name;
};
KELTA_DESCRIBED(netr_NETLOGON_INFO_4)

// Switched by the query level; levels outside 1 to 4 are the empty arm.
struct netr_CONTROL_QUERY_INFORMATION {
    KELTA_UNION_RECORD;
    uint32_t arm;
    Ptr<netr_NETLOGON_INFO_1> info1;
    Ptr<netr_NETLOGON_INFO_2> info2;
    Ptr<netr_NETLOGON_INFO_3> info3;
    Ptr<netr_NETLOGON_INFO_4> info4;
};
KELTA_DESCRIBED(netr_CONTROL_QUERY_INFORMATION)

// Switched by the function code, not by the query level. Function codes 5 to 10 carry a
// domain name (8: a user name) in the one text slot; 0xfffe carries the debug level; every
// other code is the empty arm.
struct netr_CONTROL_DATA_INFORMATION {
    KELTA_UNION_RECORD;
    uint32_t arm;
    const char* domain;
    uint32_t debug_level;
};
KELTA_DESCRIBED(netr_CONTROL_DATA_INFORMATION)

#undef KELTA_MODULE
