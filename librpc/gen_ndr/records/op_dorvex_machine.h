// Operation records of the daemon's domain-controller location, machine-account check and
// change, domain-controller ping, trusted-domain list and connection set-up. Each holds its
// inputs and its outputs, ending in the status, each part in the order of the parameters,
// which the rows follow. None has an in-out parameter. Texts are UTF-8 on the wire.
#pragma once

#include "librpc/gen_ndr/records/trusts.h"

#define KELTA_MODULE "dorvex"

using kelta::NTSTATUS;
using kelta::PtrCell;
using kelta::TextCell;

// `domain_guid` and `site_name` may be null.
struct dvint_DsGetDcName {
    struct {
        const char* domain_name;
        Ptr<GUID> domain_guid;
        const char* site_name;
        uint32_t flags;
    } in;
    struct {
        PtrCell<netr_DsRGetDCNameInfo> dc_info;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_DsGetDcName, 15)

// No parameters: the record holds the status alone.
struct dvint_CheckMachineAccount {
    struct {
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_CheckMachineAccount, 17)

// `dcname` may be null here, unlike that of dvint_InitConnection.
struct dvint_ChangeMachineAccount {
    struct {
        const char* dcname;
    } in;
    struct {
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_ChangeMachineAccount, 18)

struct dvint_PingDc {
    struct {
        TextCell dcname;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_PingDc, 19)

struct dvint_ListTrustedDomains {
    struct {
        const char* client_name;
        hyper client_pid;
    } in;
    struct {
        Ptr<netr_DomainTrustList> domains;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_ListTrustedDomains, 20)

// `flags` holds the DV_DOMINFO_DOMAIN_ bits, a 16-bit enumeration in a 32-bit cell.
struct dvint_InitConnection {
    struct {
        const char* dcname;
    } in;
    struct {
        TextCell name;
        TextCell alt_name;
        Ptr<dom_sid> sid;
        enum16* flags; // DomainInfoFlags
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_InitConnection, 26)

#undef KELTA_MODULE
