#include "librpc/gen_ndr/records/op_dorvex_lookup.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto dvint_Ping_rows = KELTA_ROWS(dvint_Ping, M(in.in_data), M(out.out_data), M(out.result));
KELTA_OPERATION(dvint_Ping);

static constexpr auto dvint_LookupSid_rows =
    KELTA_ROWS(dvint_LookupSid, M(in.sid).with(F_REQUIRED), M(out.type, "lsa_SidType"),
               M(out.domain).with(F_UTF8), M(out.name).with(F_UTF8), M(out.result));
KELTA_OPERATION(dvint_LookupSid);

static constexpr auto dvint_LookupSids_rows =
    KELTA_ROWS(dvint_LookupSids, M(in.sids).with(F_REQUIRED), M(out.domains).with(F_REQUIRED),
               M(out.names).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_LookupSids);

static constexpr auto dvint_LookupName_rows =
    KELTA_ROWS(dvint_LookupName, M(in.domain).with(F_REQUIRED | F_UTF8), M(in.name).with(F_REQUIRED | F_UTF8),
               M(in.flags), M(out.type, "lsa_SidType"), M(out.sid).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_LookupName);

static constexpr auto dvint_Sids2UnixIDs_rows =
    KELTA_ROWS(dvint_Sids2UnixIDs, M(in.domains).with(F_REQUIRED), M(in.ids).with(F_REQUIRED),
               M(out.ids).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_Sids2UnixIDs);

static constexpr auto dvint_UnixIDs2Sids_rows = KELTA_ROWS(
    dvint_UnixIDs2Sids, M(in.domain_name).with(F_REQUIRED | F_UTF8), M(in.domain_sid), M(in.num_ids),
    M(in.xids).by(OFF(in.num_ids)).with(F_CONFORMANT), M(out.xids).by(OFF(in.num_ids)).with(F_CONFORMANT),
    M(out.sids).by(OFF(in.num_ids)).with(F_CONFORMANT), M(out.result));
KELTA_OPERATION(dvint_UnixIDs2Sids);

static constexpr auto dvint_AllocateUid_rows = KELTA_ROWS(dvint_AllocateUid, M(out.uid), M(out.result));
KELTA_OPERATION(dvint_AllocateUid);

static constexpr auto dvint_AllocateGid_rows = KELTA_ROWS(dvint_AllocateGid, M(out.gid), M(out.result));
KELTA_OPERATION(dvint_AllocateGid);

static constexpr auto dvint_GetNssInfo_rows =
    KELTA_ROWS(dvint_GetNssInfo, M(in.info).with(F_REQUIRED), M(out.info).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_GetNssInfo);

static constexpr auto dvint_LookupUserAliases_rows = KELTA_ROWS(
    dvint_LookupUserAliases, M(in.sids).with(F_REQUIRED), M(out.rids).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_LookupUserAliases);

static constexpr auto dvint_LookupUserGroups_rows = KELTA_ROWS(
    dvint_LookupUserGroups, M(in.sid).with(F_REQUIRED), M(out.sids).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_LookupUserGroups);

static constexpr auto dvint_QuerySequenceNumber_rows =
    KELTA_ROWS(dvint_QuerySequenceNumber, M(out.sequence), M(out.result));
KELTA_OPERATION(dvint_QuerySequenceNumber);

static constexpr auto dvint_LookupGroupMembers_rows =
    KELTA_ROWS(dvint_LookupGroupMembers, M(in.sid).with(F_REQUIRED), M(in.type, "lsa_SidType"),
               M(out.members).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_LookupGroupMembers);

static constexpr auto dvint_QueryGroupList_rows =
    KELTA_ROWS(dvint_QueryGroupList, M(out.groups).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_QueryGroupList);

static constexpr auto dvint_QueryUserRidList_rows =
    KELTA_ROWS(dvint_QueryUserRidList, M(out.rids).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_QueryUserRidList);

static constexpr auto dvint_LookupRids_rows =
    KELTA_ROWS(dvint_LookupRids, M(in.domain_sid).with(F_REQUIRED), M(in.rids).with(F_REQUIRED),
               M(out.domain_name).with(F_UTF8), M(out.names).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_LookupRids);
