// Trust and domain-controller information: trust information of a secure channel, domain
// trusts and their list, a located domain controller, and a counted byte list.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

// count counts both data and entries; entry_count is a plain number that counts nothing.
struct netr_TrustInfo {
    uint32_t count;
    Array<uint32_t> data;
    uint32_t entry_count;
    Array<lsa_String> entries;
};
KELTA_DESCRIBED(netr_TrustInfo)

struct netr_DomainTrust {
    const char* netbios_name;
    const char* dns_name;
    uint32_t trust_flags; // NETR_TRUST_FLAG_* bits
    uint32_t parent_index;
    uint32_t trust_type;
    uint32_t trust_attributes;
    Ptr<dom_sid> sid; // dom_sid2
    GUID guid;
};
KELTA_DESCRIBED(netr_DomainTrust)

struct netr_DomainTrustList {
    uint32_t count;
    Array<netr_DomainTrust> array;
};
KELTA_DESCRIBED(netr_DomainTrustList)

// dc_address_type is a full 32-bit enumeration (DS_ADDRESS_TYPE_*), not a 16-bit one held
// in 32 bits: it reads back and goes out whole.
struct netr_DsRGetDCNameInfo {
    const char* dc_unc;
    const char* dc_address;
    uint32_t dc_address_type;
    GUID domain_guid;
    const char* domain_name;
    const char* forest_name;
    uint32_t dc_flags; // DS_SERVER_* and DS_DNS_* bits
    const char* dc_site_name;
    const char* client_site_name;
};
KELTA_DESCRIBED(netr_DsRGetDCNameInfo)

struct netr_Blob {
    uint32_t length;
    Array<uint8_t> data;
};
KELTA_DESCRIBED(netr_Blob)

#undef KELTA_MODULE
