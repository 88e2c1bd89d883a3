// Domain and workstation information records: what a workstation tells its domain
// controller about itself (netr_WorkstationInfo and the records below it) and what it gets
// back about its domain (netr_DomainInfo and the records below it), both chosen by one level.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

using kelta::u3264;

struct netr_trust_extension_info {
    uint32_t flags;
    uint32_t parent_index;
    uint32_t trust_type;
    uint32_t trust_attributes;
};
KELTA_DESCRIBED(netr_trust_extension_info)

// The three words are plain numbers in the record; the wire form fixes them (8, 0, 8).
struct netr_trust_extension {
    u3264 length;
    u3264 dummy;
    u3264 size;
    netr_trust_extension_info info;
};
KELTA_DESCRIBED(netr_trust_extension)
KELTA_WIRE_FORM(netr_trust_extension)

// A counted string in disguise: on the wire `length` and `size` are 16 for a present
// extension and 0 for a null one, whatever the record holds.
struct netr_trust_extension_container {
    uint16_t length;
    uint16_t size;
    Ptr<netr_trust_extension> info;
};
KELTA_DESCRIBED(netr_trust_extension_container)
KELTA_WIRE_FORM(netr_trust_extension_container)

struct netr_OneDomainInfo {
    lsa_StringLarge domainname;
    lsa_StringLarge dns_domainname;
    lsa_StringLarge dns_forestname;
    GUID domain_guid;
    Ptr<dom_sid> domain_sid; // dom_sid2
    netr_trust_extension_container trust_extension;
    lsa_StringLarge dummy_string2;
    lsa_StringLarge dummy_string3;
    lsa_StringLarge dummy_string4;
    uint32_t dummy_long1;
    uint32_t dummy_long2;
    uint32_t dummy_long3;
    uint32_t dummy_long4;
};
KELTA_DESCRIBED(netr_OneDomainInfo)

struct netr_LsaPolicyInformation {
    uint32_t policy_size;
    Array<uint8_t> policy;
};
KELTA_DESCRIBED(netr_LsaPolicyInformation)

struct netr_DomainInformation {
    netr_OneDomainInfo primary_domain;
    uint32_t trusted_domain_count;
    Array<netr_OneDomainInfo> trusted_domains;
    netr_LsaPolicyInformation lsa_policy;
    lsa_StringLarge dns_hostname;
    lsa_StringLarge dummy_string2;
    lsa_StringLarge dummy_string3;
    lsa_StringLarge dummy_string4;
    uint32_t workstation_flags;
    uint32_t supported_enc_types;
    uint32_t dummy_long3;
    uint32_t dummy_long4;
};
KELTA_DESCRIBED(netr_DomainInformation)

// `CSDVersion` is 128 UTF-16 units held in place on the wire, NUL-padded; a null text goes
// out as empty. The attribute refuses None, yet a new record holds null.
struct netr_OsVersionInfoEx {
    uint32_t OSVersionInfoSize;
    uint32_t MajorVersion;
    uint32_t MinorVersion;
    uint32_t BuildNumber;
    uint32_t PlatformId;
    const char* CSDVersion;
    uint16_t ServicePackMajor;
    uint16_t ServicePackMinor;
    uint16_t SuiteMask;
    uint8_t ProductType;
    uint8_t Reserved;
};
KELTA_DESCRIBED(netr_OsVersionInfoEx)
KELTA_WIRE_FORM(netr_OsVersionInfoEx)

// The three words are plain numbers in the record; the wire form fixes them (142, 0, 142).
struct netr_OsVersion {
    u3264 length;
    u3264 dummy;
    u3264 size;
    netr_OsVersionInfoEx os;
};
KELTA_DESCRIBED(netr_OsVersion)
KELTA_WIRE_FORM(netr_OsVersion)

// A counted string in disguise: on the wire `length` and `size` are 284 for a present
// version and 0 for a null one, whatever the record holds.
struct netr_OsVersionContainer {
    uint16_t length;
    uint16_t size;
    Ptr<netr_OsVersion> os;
};
KELTA_DESCRIBED(netr_OsVersionContainer)
KELTA_WIRE_FORM(netr_OsVersionContainer)

struct netr_WorkstationInformation {
    netr_LsaPolicyInformation lsa_policy;
    const char* dns_hostname;
    const char* sitename;
    const char* dummy1;
    const char* dummy2;
    const char* dummy3;
    const char* dummy4;
    netr_OsVersionContainer os_version;
    lsa_String os_name;
    lsa_String dummy_string3;
    lsa_String dummy_string4;
    uint32_t workstation_flags;
    uint32_t supported_enc_types;
    uint32_t dummy_long3;
    uint32_t dummy_long4;
};
KELTA_DESCRIBED(netr_WorkstationInformation)

// Levels 1 and 2 only; any other level is refused.
struct netr_DomainInfo {
    KELTA_UNION_RECORD;
    uint32_t arm;
    Ptr<netr_DomainInformation> domain_info;
    Ptr<netr_LsaPolicyInformation> lsa_policy_info;
};
KELTA_DESCRIBED(netr_DomainInfo)

// Levels 1 and 2 only, and both hold a netr_WorkstationInformation (level 2 does not take
// the policy record that level 2 of netr_DomainInfo gives); any other level is refused.
struct netr_WorkstationInfo {
    KELTA_UNION_RECORD;
    uint32_t arm;
    Ptr<netr_WorkstationInformation> workstation_info;
};
KELTA_DESCRIBED(netr_WorkstationInfo)

#undef KELTA_MODULE
