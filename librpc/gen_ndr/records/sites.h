// Sites and DNS names: socket addresses to be mapped to sites, the site-name containers the
// server answers with, and the DNS record entries of a read-only domain controller.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

// One socket address as raw bytes; the count follows the array it counts.
struct netr_DsRAddress {
    Array<uint8_t> buffer;
    uint32_t size;
};
KELTA_DESCRIBED(netr_DsRAddress)

struct netr_DsRAddressToSitenamesWCtr {
    uint32_t count;
    Array<lsa_String> sitename;
};
KELTA_DESCRIBED(netr_DsRAddressToSitenamesWCtr)

// One count serves both lists; each is written on its own and may be absent.
struct netr_DsRAddressToSitenamesExWCtr {
    uint32_t count;
    Array<lsa_String> sitename;
    Array<lsa_String> subnetname;
};
KELTA_DESCRIBED(netr_DsRAddressToSitenamesExWCtr)

struct DcSitesCtr {
    uint32_t num_sites;
    Array<lsa_String> sites;
};
KELTA_DESCRIBED(DcSitesCtr)

// type (NlDns* record types) and dns_domain_info_type (NlDns* name kinds) are 16-bit
// enumerations held in 32 bits; status is a plain number, not a status code.
struct NL_DNS_NAME_INFO {
    enum16 type;
    const char* dns_domain_info;
    enum16 dns_domain_info_type;
    uint32_t priority;
    uint32_t weight;
    uint32_t port;
    uint32_t dns_register;
    uint32_t status;
};
KELTA_DESCRIBED(NL_DNS_NAME_INFO)

struct NL_DNS_NAME_INFO_ARRAY {
    uint32_t count;
    Array<NL_DNS_NAME_INFO> names;
};
KELTA_DESCRIBED(NL_DNS_NAME_INFO_ARRAY)

#undef KELTA_MODULE
