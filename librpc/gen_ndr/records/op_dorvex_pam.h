// Operation records of the daemon's PAM-style calls: plain and challenge-response
// authentication, logoff, and the two password changes. All begin with the calling client's
// name and process ID. Each holds its inputs and its outputs, ending in the status, each part
// in the order of the parameters, which the rows follow. None has an in-out parameter. Texts
// are UTF-8 on the wire.
//
// Passwords and the buffers that carry responses or password material are never printed.
#pragma once

#include "librpc/gen_ndr/records/dorvex.h"

#define KELTA_MODULE "dorvex"

using kelta::DATA_BLOB;
using kelta::NTSTATUS;
using kelta::PtrCell;

struct dvint_PamAuth {
    struct {
        const char* client_name;
        hyper client_pid;
        uint32_t flags;
        Ptr<dvint_AuthUserInfo> info;
        Ptr<dvint_SidArray> require_membership_of_sid;
    } in;
    struct {
        Ptr<dvint_Validation> validation;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_PamAuth, 21)

struct dvint_PamAuthCrap {
    struct {
        const char* client_name;
        hyper client_pid;
        uint32_t flags;
        const char* user;
        const char* domain;
        const char* workstation;
        DATA_BLOB lm_resp;
        DATA_BLOB nt_resp;
        DATA_BLOB chal;
        uint32_t logon_parameters;
        Ptr<dvint_SidArray> require_membership_of_sid;
    } in;
    struct {
        uint8_t* authoritative;
        Ptr<dvint_PamAuthCrapValidation> validation;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_PamAuthCrap, 22)

struct dvint_PamLogOff {
    struct {
        const char* client_name;
        hyper client_pid;
        uint32_t flags;
        const char* user;
        const char* krb5ccname;
        hyper uid;
    } in;
    struct {
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_PamLogOff, 23)

// The one PAM call without `flags`.
struct dvint_PamAuthCrapChangePassword {
    struct {
        const char* client_name;
        hyper client_pid;
        const char* user;
        const char* domain;
        DATA_BLOB new_nt_pswd;
        DATA_BLOB old_nt_hash_enc;
        DATA_BLOB new_lm_pswd;
        DATA_BLOB old_lm_hash_enc;
    } in;
    struct {
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_PamAuthCrapChangePassword, 24)

// `reject_reason` is a 32-bit enumeration (samPwdChangeReason), read back in full.
struct dvint_PamAuthChangePassword {
    struct {
        const char* client_name;
        hyper client_pid;
        uint32_t flags;
        const char* user;
        const char* old_password;
        const char* new_password;
    } in;
    struct {
        PtrCell<samr_DomInfo1> dominfo;
        uint32_t* reject_reason;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_PamAuthChangePassword, 25)

#undef KELTA_MODULE
