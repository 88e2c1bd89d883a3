// Operation records of the trust queries, and of the operation number 47 that carries nothing.
// Each holds its inputs and its outputs, ending in the status, each part in the order of the
// parameters, which the rows follow. No parameter of this group is in-out.
#pragma once

#include "librpc/gen_ndr/records/secure_channel.h"
#include "librpc/gen_ndr/records/trusts.h"

#define KELTA_MODULE "netlogon"

using kelta::NTSTATUS;
using kelta::PtrCell;
using kelta::WERROR;

struct netr_NetrEnumerateTrustedDomains {
    struct {
        const char* server_name;
    } in;
    struct {
        Ptr<netr_Blob> trusted_domains_blob;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_NetrEnumerateTrustedDomains, 19)

struct netr_LogonGetTrustRid {
    struct {
        const char* server_name;
        const char* domain_name;
    } in;
    struct {
        uint32_t* rid;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonGetTrustRid, 23)

struct netr_NetrEnumerateTrustedDomainsEx {
    struct {
        const char* server_name;
    } in;
    struct {
        Ptr<netr_DomainTrustList> dom_trust_list;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_NetrEnumerateTrustedDomainsEx, 36)

struct netr_DsrEnumerateDomainTrusts {
    struct {
        const char* server_name;
        uint32_t trust_flags; // NETR_TRUST_FLAG_* bits
    } in;
    struct {
        Ptr<netr_DomainTrustList> trusts;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsrEnumerateDomainTrusts, 40)

struct netr_DsRGetForestTrustInformation {
    struct {
        const char* server_name;
        const char* trusted_domain_name;
        uint32_t flags;
    } in;
    struct {
        PtrCell<lsa_ForestTrustInformation> forest_trust_info;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DsRGetForestTrustInformation, 43)

// The server's authenticator is output only: the caller passes none.
struct netr_GetForestTrustInformation {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        uint32_t flags;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        PtrCell<lsa_ForestTrustInformation> forest_trust_info;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_GetForestTrustInformation, 44)

// No parameters: the record holds the status alone, and both directions but the status
// are empty on the wire.
struct netr_Unused47 {
    struct {
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_Unused47, 47)

#undef KELTA_MODULE
