#include "librpc/gen_ndr/records/op_dorvex_lookup.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto dvint_Ping_rows = KELTA_ROWS(
    dvint_Ping, M(in.in_data, "uint32"), M(out.out_data, "uint32"), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_Ping, "dorvex.dvint_Ping", 0);

static constexpr auto dvint_LookupSid_rows =
    KELTA_ROWS(dvint_LookupSid, M(in.sid, "dom_sid").with(F_REQUIRED), M(out.type, "lsa_SidType"),
               M(out.domain, "uint8").with(F_UTF8), M(out.name, "uint8").with(F_UTF8),
               M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_LookupSid, "dorvex.dvint_LookupSid", 1);

static constexpr auto dvint_LookupSids_rows =
    KELTA_ROWS(dvint_LookupSids, M(in.sids, "lsa_SidArray").with(F_REQUIRED),
               M(out.domains, "lsa_RefDomainList").with(F_REQUIRED),
               M(out.names, "lsa_TransNameArray").with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_LookupSids, "dorvex.dvint_LookupSids", 2);

static constexpr auto dvint_LookupName_rows = KELTA_ROWS(
    dvint_LookupName, M(in.domain, "uint8").with(F_REQUIRED | F_UTF8),
    M(in.name, "uint8").with(F_REQUIRED | F_UTF8), M(in.flags, "uint32"), M(out.type, "lsa_SidType"),
    M(out.sid, "dom_sid").with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_LookupName, "dorvex.dvint_LookupName", 3);

static constexpr auto dvint_Sids2UnixIDs_rows =
    KELTA_ROWS(dvint_Sids2UnixIDs, M(in.domains, "lsa_RefDomainList").with(F_REQUIRED),
               M(in.ids, "dvint_TransIDArray").with(F_REQUIRED),
               M(out.ids, "dvint_TransIDArray").with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_Sids2UnixIDs, "dorvex.dvint_Sids2UnixIDs", 4);

static constexpr auto dvint_UnixIDs2Sids_rows = KELTA_ROWS(
    dvint_UnixIDs2Sids, M(in.domain_name, "uint8").with(F_REQUIRED | F_UTF8), M(in.domain_sid, "dom_sid"),
    M(in.num_ids, "uint32"), M(in.xids, "unixid").by(OFF(in.num_ids)).with(F_CONFORMANT),
    M(out.xids, "unixid").by(OFF(in.num_ids)).with(F_CONFORMANT),
    M(out.sids, "dom_sid").by(OFF(in.num_ids)).with(F_CONFORMANT), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_UnixIDs2Sids, "dorvex.dvint_UnixIDs2Sids", 5);

static constexpr auto dvint_AllocateUid_rows =
    KELTA_ROWS(dvint_AllocateUid, M(out.uid, "hyper"), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_AllocateUid, "dorvex.dvint_AllocateUid", 6);

static constexpr auto dvint_AllocateGid_rows =
    KELTA_ROWS(dvint_AllocateGid, M(out.gid, "hyper"), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_AllocateGid, "dorvex.dvint_AllocateGid", 7);

static constexpr auto dvint_GetNssInfo_rows =
    KELTA_ROWS(dvint_GetNssInfo, M(in.info, "dvint_userinfo").with(F_REQUIRED),
               M(out.info, "dvint_userinfo").with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_GetNssInfo, "dorvex.dvint_GetNssInfo", 8);

static constexpr auto dvint_LookupUserAliases_rows =
    KELTA_ROWS(dvint_LookupUserAliases, M(in.sids, "dvint_SidArray").with(F_REQUIRED),
               M(out.rids, "dvint_RidArray").with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_LookupUserAliases, "dorvex.dvint_LookupUserAliases", 9);

static constexpr auto dvint_LookupUserGroups_rows =
    KELTA_ROWS(dvint_LookupUserGroups, M(in.sid, "dom_sid").with(F_REQUIRED),
               M(out.sids, "dvint_SidArray").with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_LookupUserGroups, "dorvex.dvint_LookupUserGroups", 10);

static constexpr auto dvint_QuerySequenceNumber_rows = KELTA_ROWS(
    dvint_QuerySequenceNumber, M(out.sequence, "uint32"), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_QuerySequenceNumber, "dorvex.dvint_QuerySequenceNumber", 11);

static constexpr auto dvint_LookupGroupMembers_rows =
    KELTA_ROWS(dvint_LookupGroupMembers, M(in.sid, "dom_sid").with(F_REQUIRED), M(in.type, "lsa_SidType"),
               M(out.members, "dvint_Principals").with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_LookupGroupMembers, "dorvex.dvint_LookupGroupMembers", 12);

static constexpr auto dvint_QueryGroupList_rows =
    KELTA_ROWS(dvint_QueryGroupList, M(out.groups, "dvint_Principals").with(F_REQUIRED),
               M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_QueryGroupList, "dorvex.dvint_QueryGroupList", 13);

static constexpr auto dvint_QueryUserRidList_rows =
    KELTA_ROWS(dvint_QueryUserRidList, M(out.rids, "dvint_RidArray").with(F_REQUIRED),
               M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_QueryUserRidList, "dorvex.dvint_QueryUserRidList", 14);

static constexpr auto dvint_LookupRids_rows =
    KELTA_ROWS(dvint_LookupRids, M(in.domain_sid, "dom_sid").with(F_REQUIRED),
               M(in.rids, "dvint_RidArray").with(F_REQUIRED), M(out.domain_name, "uint8").with(F_UTF8),
               M(out.names, "dvint_Principals").with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(dvint_LookupRids, "dorvex.dvint_LookupRids", 16);
