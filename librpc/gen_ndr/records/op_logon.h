// Operation records of the logon calls: UAS logon and logoff, SAM logon and logoff in their
// three forms, and the opaque message for the account database. Each holds its inputs and its
// outputs, ending in the status, each part in the order of the parameters, which the rows
// follow; an in-out parameter is in both parts.
#pragma once

#include "librpc/gen_ndr/records/logon.h"
#include "librpc/gen_ndr/records/secure_channel.h"
#include "librpc/gen_ndr/records/uas.h"
#include "librpc/gen_ndr/records/validation.h"

#define KELTA_MODULE "netlogon"

using kelta::NTSTATUS;
using kelta::PtrCell;
using kelta::WERROR;

struct netr_LogonUasLogon {
    struct {
        const char* server_name;
        const char* account_name;
        const char* workstation;
    } in;
    struct {
        PtrCell<netr_UasInfo> info;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonUasLogon, 0)

struct netr_LogonUasLogoff {
    struct {
        const char* server_name;
        const char* account_name;
        const char* workstation;
    } in;
    struct {
        Ptr<netr_UasLogoffInfo> info;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonUasLogoff, 1)

// `logon_level` switches `logon` with all its 32 bits although it reads back its low 16;
// `validation_level` switches `validation`.
struct netr_LogonSamLogon {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_Authenticator> return_authenticator;
        enum16 logon_level;
        netr_LogonLevel* logon;
        uint16_t validation_level;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        netr_Validation* validation;
        uint8_t* authoritative;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonSamLogon, 2)

// The one operation that holds its union by value: `logon` is no pointer, so nothing is
// allocated for it in advance.
struct netr_LogonSamLogoff {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_Authenticator> return_authenticator;
        enum16 logon_level;
        netr_LogonLevel logon;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonSamLogoff, 3)

// `buffer_len` counts `opaque_buffer`; the client call sets it from the list it is given.
struct netr_NetrLogonSendToSam {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        Array<uint8_t> opaque_buffer;
        uint32_t buffer_len;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_NetrLogonSendToSam, 32)

struct netr_LogonSamLogonEx {
    struct {
        const char* server_name;
        const char* computer_name;
        enum16 logon_level;
        netr_LogonLevel* logon;
        uint16_t validation_level;
        uint32_t* flags;
    } in;
    struct {
        netr_Validation* validation;
        uint8_t* authoritative;
        uint32_t* flags;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonSamLogonEx, 39)

struct netr_LogonSamLogonWithFlags {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_Authenticator> return_authenticator;
        enum16 logon_level;
        netr_LogonLevel* logon;
        uint16_t validation_level;
        uint32_t* flags;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        netr_Validation* validation;
        uint8_t* authoritative;
        uint32_t* flags;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonSamLogonWithFlags, 45)

#undef KELTA_MODULE
