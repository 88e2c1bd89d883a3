// Operation records of the secure channel. Each holds its inputs and its outputs, ending in
// the status, each part in the order of the parameters, which the rows follow; an in-out
// parameter is in both parts.
#pragma once

#include "librpc/gen_ndr/records/domain_info.h"
#include "librpc/gen_ndr/records/secure_channel.h"
#include "librpc/gen_ndr/records/trusts.h"

#define KELTA_MODULE "netlogon"

using kelta::NTSTATUS;
using kelta::PtrCell;
using kelta::WERROR;

struct netr_ServerReqChallenge {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Credential> credentials;
    } in;
    struct {
        Ptr<netr_Credential> return_credentials;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_ServerReqChallenge, 4)

struct netr_ServerAuthenticate {
    struct {
        const char* server_name;
        const char* account_name;
        enum16 secure_channel_type;
        const char* computer_name;
        Ptr<netr_Credential> credentials;
    } in;
    struct {
        Ptr<netr_Credential> return_credentials;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_ServerAuthenticate, 5)

// The output `return_authenticator` stands before the input `new_password` in definition
// order, so `new_password` is the last input.
struct netr_ServerPasswordSet {
    struct {
        const char* server_name;
        const char* account_name;
        enum16 secure_channel_type;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        Ptr<samr_Password> new_password;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_ServerPasswordSet, 6)

struct netr_ServerAuthenticate2 {
    struct {
        const char* server_name;
        const char* account_name;
        enum16 secure_channel_type;
        const char* computer_name;
        Ptr<netr_Credential> credentials;
        uint32_t* negotiate_flags;
    } in;
    struct {
        Ptr<netr_Credential> return_credentials;
        uint32_t* negotiate_flags;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_ServerAuthenticate2, 15)

// Here `server_name` is required and `computer_name` optional, unlike the other calls.
// `query_level` switches `capabilities`.
struct netr_LogonGetCapabilities {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_Authenticator> return_authenticator;
        uint32_t query_level;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        netr_Capabilities* capabilities;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonGetCapabilities, 21)

struct netr_ServerAuthenticate3 {
    struct {
        const char* server_name;
        const char* account_name;
        enum16 secure_channel_type;
        const char* computer_name;
        Ptr<netr_Credential> credentials;
        uint32_t* negotiate_flags;
    } in;
    struct {
        Ptr<netr_Credential> return_credentials;
        uint32_t* negotiate_flags;
        uint32_t* rid;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_ServerAuthenticate3, 26)

// One `level` switches both the query sent and the answer received. As in
// netr_LogonGetCapabilities, `server_name` is required and `computer_name` optional.
struct netr_LogonGetDomainInfo {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_Authenticator> return_authenticator;
        uint32_t level;
        netr_WorkstationInfo* query;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        netr_DomainInfo* info;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonGetDomainInfo, 29)

struct netr_ServerPasswordSet2 {
    struct {
        const char* server_name;
        const char* account_name;
        enum16 secure_channel_type;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_CryptPassword> new_password;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_ServerPasswordSet2, 30)

struct netr_ServerPasswordGet {
    struct {
        const char* server_name;
        const char* account_name;
        enum16 secure_channel_type;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        Ptr<samr_Password> password;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_ServerPasswordGet, 31)

struct netr_ServerTrustPasswordsGet {
    struct {
        const char* server_name;
        const char* account_name;
        enum16 secure_channel_type;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        Ptr<samr_Password> new_owf_password;
        Ptr<samr_Password> old_owf_password;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_ServerTrustPasswordsGet, 42)

// `trust_info` is a cell that the answer may leave null.
struct netr_ServerGetTrustInfo {
    struct {
        const char* server_name;
        const char* account_name;
        enum16 secure_channel_type;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        Ptr<samr_Password> new_owf_password;
        Ptr<samr_Password> old_owf_password;
        PtrCell<netr_TrustInfo> trust_info;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_ServerGetTrustInfo, 46)

#undef KELTA_MODULE
