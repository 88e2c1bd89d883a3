// Operation records of domain-controller location, sites and DNS records. Each holds its
// inputs and its outputs, ending in the status, each part in the order of the parameters,
// which the rows follow; an in-out parameter is in both parts.
#pragma once

#include "librpc/gen_ndr/records/secure_channel.h"
#include "librpc/gen_ndr/records/sites.h"
#include "librpc/gen_ndr/records/trusts.h"

#define KELTA_MODULE "netlogon"

using kelta::NTSTATUS;
using kelta::PtrCell;
using kelta::TextCell;
using kelta::WERROR;

struct netr_GetDcName {
    struct {
        const char* logon_server;
        const char* domainname;
    } in;
    struct {
        TextCell dcname;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_GetDcName, 11)

struct netr_GetAnyDCName {
    struct {
        const char* logon_server;
        const char* domainname;
    } in;
    struct {
        TextCell dcname;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_GetAnyDCName, 13)

struct netr_DsRGetDCName {
    struct {
        const char* server_unc;
        const char* domain_name;
        Ptr<GUID> domain_guid;
        Ptr<GUID> site_guid;
        uint32_t flags;
    } in;
    struct {
        PtrCell<netr_DsRGetDCNameInfo> info;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsRGetDCName, 20)

struct netr_DsRGetDCNameEx {
    struct {
        const char* server_unc;
        const char* domain_name;
        Ptr<GUID> domain_guid;
        const char* site_name;
        uint32_t flags;
    } in;
    struct {
        PtrCell<netr_DsRGetDCNameInfo> info;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsRGetDCNameEx, 27)

struct netr_DsRGetSiteName {
    struct {
        const char* computer_name;
    } in;
    struct {
        TextCell site;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsRGetSiteName, 28)

// count is the number of addresses; the client method sets it from its list argument, and
// it precedes the array it counts.
struct netr_DsRAddressToSitenamesW {
    struct {
        const char* server_name;
        uint32_t count;
        Array<netr_DsRAddress> addresses;
    } in;
    struct {
        PtrCell<netr_DsRAddressToSitenamesWCtr> ctr;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsRAddressToSitenamesW, 33)

struct netr_DsRGetDCNameEx2 {
    struct {
        const char* server_unc;
        const char* client_account;
        uint32_t mask; // samr_AcctFlags
        const char* domain_name;
        Ptr<GUID> domain_guid;
        const char* site_name;
        uint32_t flags;
    } in;
    struct {
        PtrCell<netr_DsRGetDCNameInfo> info;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsRGetDCNameEx2, 34)

struct netr_DsRAddressToSitenamesExW {
    struct {
        const char* server_name;
        uint32_t count;
        Array<netr_DsRAddress> addresses;
    } in;
    struct {
        PtrCell<netr_DsRAddressToSitenamesExWCtr> ctr;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsRAddressToSitenamesExW, 37)

struct netr_DsrGetDcSiteCoverageW {
    struct {
        const char* server_name;
    } in;
    struct {
        PtrCell<DcSitesCtr> ctr;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsrGetDcSiteCoverageW, 38)

struct netr_DsrDeregisterDNSHostRecords {
    struct {
        const char* server_name;
        const char* domain;
        Ptr<GUID> domain_guid;
        Ptr<GUID> dsa_guid;
        const char* dns_host;
    } in;
    struct {
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsrDeregisterDNSHostRecords, 41)

// dns_names is in-out: the input and output members are two records of their own, and the
// server answers each entry's status in the output one.
struct netr_DsrUpdateReadOnlyServerDnsRecords {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        const char* site_name;
        uint32_t dns_ttl;
        Ptr<NL_DNS_NAME_INFO_ARRAY> dns_names;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        Ptr<NL_DNS_NAME_INFO_ARRAY> dns_names;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsrUpdateReadOnlyServerDnsRecords, 48)

#undef KELTA_MODULE
