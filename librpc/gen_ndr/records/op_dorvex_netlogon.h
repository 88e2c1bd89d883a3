// Operation records of the five Netlogon calls that the daemon re-exposes under operation
// numbers 27 to 31. They carry Netlogon data but none of the server-name, computer-name or
// authenticator parameters of the Netlogon calls. Each holds its inputs and its outputs,
// ending in the status, each part in the order of the parameters, which the rows follow; an
// in-out parameter is in both parts. Texts are UTF-16 on the wire.
#pragma once

#include "librpc/gen_ndr/records/control.h"
#include "librpc/gen_ndr/records/logon.h"
#include "librpc/gen_ndr/records/sendtosam.h"
#include "librpc/gen_ndr/records/sites.h"
#include "librpc/gen_ndr/records/validation.h"

#define KELTA_MODULE "dorvex"

using kelta::NTSTATUS;
using kelta::PtrCell;
using kelta::WERROR;

// Both unions and `authoritative` are held in the record: nothing lies behind a pointer.
// `logon_level` switches `logon`; `validation_level`, an input, switches `validation`.
struct dorvex_SamLogon {
    struct {
        uint16_t logon_level;
        netr_LogonLevel logon;
        uint16_t validation_level;
    } in;
    struct {
        netr_Validation validation;
        uint8_t authoritative;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dorvex_SamLogon, 27)

// `dns_names` is in-out: the input and output members are two records of their own.
struct dorvex_DsrUpdateReadOnlyServerDnsRecords {
    struct {
        const char* site_name;
        uint32_t dns_ttl;
        Ptr<NL_DNS_NAME_INFO_ARRAY> dns_names;
    } in;
    struct {
        Ptr<NL_DNS_NAME_INFO_ARRAY> dns_names;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dorvex_DsrUpdateReadOnlyServerDnsRecords, 28)

// The argument's form follows `function_code`, the answer's `level`: two switches.
struct dorvex_LogonControl {
    struct {
        uint32_t function_code;
        uint32_t level;
        netr_CONTROL_DATA_INFORMATION* data;
    } in;
    struct {
        netr_CONTROL_QUERY_INFORMATION* query;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dorvex_LogonControl, 29)

struct dorvex_GetForestTrustInformation {
    struct {
        const char* trusted_domain_name;
        uint32_t flags;
    } in;
    struct {
        PtrCell<lsa_ForestTrustInformation> forest_trust_info;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dorvex_GetForestTrustInformation, 30)

// The message is held in the record, whole, where netr_NetrLogonSendToSam carries bytes.
struct dorvex_SendToSam {
    struct {
        netr_SendToSamBase message;
    } in;
    struct {
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dorvex_SendToSam, 31)

#undef KELTA_MODULE
