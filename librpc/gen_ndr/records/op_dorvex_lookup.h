// Operation records of the daemon's lookups and ID mapping: the ping, the SID, name and RID
// lookups, the user and group enumerations, and the mapping between SIDs and Unix IDs. Each
// holds its inputs and its outputs, ending in the status, each part in the order of the
// parameters, which the rows follow; an in-out parameter is in both parts. Texts are UTF-8 on
// the wire.
#pragma once

#include "librpc/gen_ndr/records/dorvex.h"

#define KELTA_MODULE "dorvex"

using kelta::NTSTATUS;
using kelta::TextCell;

struct dvint_Ping {
    struct {
        uint32_t in_data;
    } in;
    struct {
        uint32_t* out_data;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_Ping, 0)

struct dvint_LookupSid {
    struct {
        Ptr<dom_sid> sid;
    } in;
    struct {
        enum16* type; // lsa_SidType
        TextCell domain;
        TextCell name;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_LookupSid, 1)

struct dvint_LookupSids {
    struct {
        Ptr<lsa_SidArray> sids;
    } in;
    struct {
        Ptr<lsa_RefDomainList> domains;
        Ptr<lsa_TransNameArray> names;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_LookupSids, 2)

struct dvint_LookupName {
    struct {
        const char* domain;
        const char* name;
        uint32_t flags;
    } in;
    struct {
        enum16* type; // lsa_SidType
        Ptr<dom_sid> sid;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_LookupName, 3)

struct dvint_Sids2UnixIDs {
    struct {
        Ptr<lsa_RefDomainList> domains;
        Ptr<dvint_TransIDArray> ids;
    } in;
    struct {
        Ptr<dvint_TransIDArray> ids;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_Sids2UnixIDs, 4)

// `in.num_ids` counts all three lists, the two outputs included; nothing ties it to the
// lists' lengths, so packing refuses a count above what a list holds, and an answer must
// carry exactly that many items.
struct dvint_UnixIDs2Sids {
    struct {
        const char* domain_name;
        dom_sid domain_sid;
        uint32_t num_ids;
        Array<unixid> xids;
    } in;
    struct {
        Array<unixid> xids;
        Array<dom_sid> sids;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_UnixIDs2Sids, 5)

struct dvint_AllocateUid {
    struct {
        hyper* uid;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_AllocateUid, 6)

struct dvint_AllocateGid {
    struct {
        hyper* gid;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_AllocateGid, 7)

struct dvint_GetNssInfo {
    struct {
        Ptr<dvint_userinfo> info;
    } in;
    struct {
        Ptr<dvint_userinfo> info;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_GetNssInfo, 8)

struct dvint_LookupUserAliases {
    struct {
        Ptr<dvint_SidArray> sids;
    } in;
    struct {
        Ptr<dvint_RidArray> rids;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_LookupUserAliases, 9)

struct dvint_LookupUserGroups {
    struct {
        Ptr<dom_sid> sid;
    } in;
    struct {
        Ptr<dvint_SidArray> sids;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_LookupUserGroups, 10)

struct dvint_QuerySequenceNumber {
    struct {
        uint32_t* sequence;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_QuerySequenceNumber, 11)

struct dvint_LookupGroupMembers {
    struct {
        Ptr<dom_sid> sid;
        enum16 type; // lsa_SidType
    } in;
    struct {
        Ptr<dvint_Principals> members;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_LookupGroupMembers, 12)

struct dvint_QueryGroupList {
    struct {
        Ptr<dvint_Principals> groups;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_QueryGroupList, 13)

struct dvint_QueryUserRidList {
    struct {
        Ptr<dvint_RidArray> rids;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_QueryUserRidList, 14)

struct dvint_LookupRids {
    struct {
        Ptr<dom_sid> domain_sid;
        Ptr<dvint_RidArray> rids;
    } in;
    struct {
        TextCell domain_name;
        Ptr<dvint_Principals> names;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(dvint_LookupRids, 16)

#undef KELTA_MODULE
