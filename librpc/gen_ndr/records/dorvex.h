// The identity-service daemon's own structures: ID-translation entries, user records, SID,
// RID and principal lists, the authentication input of a PAM logon and the two forms of its
// validation answer. Texts are UTF-8 on the wire; SIDs and Unix IDs are held by value.
//
// Each list is held in the record: its `num_...` member counts it, its items lie in a block of
// their own, and on the wire the count comes before the structure.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"
#include "librpc/gen_ndr/records/validation.h"

#define KELTA_MODULE "dorvex"

struct dvint_TransID {
    enum16 type_hint; // id_type
    uint32_t domain_index;
    uint32_t rid;
    unixid xid;
};
KELTA_DESCRIBED(dvint_TransID)

struct dvint_TransIDArray {
    uint32_t num_ids;
    Array<dvint_TransID> ids;
};
KELTA_DESCRIBED(dvint_TransIDArray)

struct dvint_userinfo {
    const char* domain_name;
    const char* acct_name;
    const char* full_name;
    const char* homedir;
    const char* shell;
    hyper uid;
    hyper primary_gid;
    const char* primary_group_name;
    dom_sid user_sid;
    dom_sid group_sid;
};
KELTA_DESCRIBED(dvint_userinfo)

struct dvint_SidArray {
    uint32_t num_sids;
    Array<dom_sid> sids;
};
KELTA_DESCRIBED(dvint_SidArray)

struct dvint_RidArray {
    uint32_t num_rids;
    Array<uint32_t> rids;
};
KELTA_DESCRIBED(dvint_RidArray)

struct dvint_Principal {
    dom_sid sid;
    enum16 type; // lsa_SidType
    const char* name;
};
KELTA_DESCRIBED(dvint_Principal)

struct dvint_Principals {
    uint32_t num_principals;
    Array<dvint_Principal> principals;
};
KELTA_DESCRIBED(dvint_Principals)

struct dvint_userinfos {
    uint32_t num_userinfos;
    Array<dvint_userinfo> userinfos;
};
KELTA_DESCRIBED(dvint_userinfos)

// `level` switches `validation`, a union behind a pointer that may be null.
struct dvint_Validation {
    uint16_t level;
    netr_Validation* validation;
    const char* krb5ccname;
};
KELTA_DESCRIBED(dvint_Validation)

// `password` is clear text: it is never printed.
struct dvint_AuthUserInfo {
    const char* username;
    const char* password;
    const char* krb5_cc_type;
    hyper uid;
};
KELTA_DESCRIBED(dvint_AuthUserInfo)

struct dvint_PamAuthCrapValidation {
    uint16_t level;
    netr_Validation* validation;
};
KELTA_DESCRIBED(dvint_PamAuthCrapValidation)

#undef KELTA_MODULE
