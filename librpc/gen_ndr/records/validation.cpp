#include "librpc/gen_ndr/records/validation.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

// The session keys are secret as a whole: printing shows them redacted.
static constexpr auto netr_UserSessionKey_rows = KELTA_ROWS(netr_UserSessionKey, M(key));
KELTA_STRUCT(netr_UserSessionKey, T_PUBLIC | T_SECRET);

static constexpr auto netr_LMSessionKey_rows = KELTA_ROWS(netr_LMSessionKey, M(key));
KELTA_STRUCT(netr_LMSessionKey, T_PUBLIC | T_SECRET);

static constexpr auto netr_SidAttr_rows =
    KELTA_ROWS(netr_SidAttr, M(sid).with(F_SID2), M(attributes, "security_GroupAttrs"));
KELTA_STRUCT(netr_SidAttr, T_PUBLIC);

static constexpr auto netr_SamBaseInfo_rows = KELTA_ROWS(
    netr_SamBaseInfo, M(logon_time, "NTTIME"), M(logoff_time, "NTTIME"), M(kickoff_time, "NTTIME"),
    M(last_password_change, "NTTIME"), M(allow_password_change, "NTTIME"), M(force_password_change, "NTTIME"),
    M(account_name), M(full_name), M(logon_script), M(profile_path), M(home_directory), M(home_drive),
    M(logon_count), M(bad_password_count), M(rid), M(primary_gid), M(groups), M(user_flags, "netr_UserFlags"),
    M(key), M(logon_server), M(logon_domain), M(domain_sid).with(F_SID2), M(LMSessKey),
    M(acct_flags, "samr_AcctFlags"), M(sub_auth_status), M(last_successful_logon, "NTTIME"),
    M(last_failed_logon, "NTTIME"), M(failed_logon_count), M(reserved));
KELTA_STRUCT(netr_SamBaseInfo, 0);

static constexpr auto netr_SamInfo2_rows = KELTA_ROWS(netr_SamInfo2, M(base));
KELTA_STRUCT(netr_SamInfo2, 0);

static constexpr auto netr_SamInfo3_rows =
    KELTA_ROWS(netr_SamInfo3, M(base), M(sidcount), M(sids).by(OFF(sidcount)));
KELTA_STRUCT(netr_SamInfo3, T_PUBLIC);

static constexpr auto netr_SamInfo6_rows =
    KELTA_ROWS(netr_SamInfo6, M(base), M(sidcount), M(sids).by(OFF(sidcount)), M(dns_domainname),
               M(principal_name), M(unknown4));
KELTA_STRUCT(netr_SamInfo6, 0);

static constexpr auto netr_PacInfo_rows =
    KELTA_ROWS(netr_PacInfo, M(pac_size), M(pac).by(OFF(pac_size)), M(logon_domain), M(logon_server),
               M(principal_name), M(auth_size), M(auth).by(OFF(auth_size)), M(user_session_key),
               M(expansionroom), M(unknown1), M(unknown2), M(unknown3), M(unknown4));
KELTA_STRUCT(netr_PacInfo, 0);

static constexpr auto netr_GenericInfo2_rows =
    KELTA_ROWS(netr_GenericInfo2, M(length), M(data).by(OFF(length)));
KELTA_STRUCT(netr_GenericInfo2, 0);

static constexpr auto netr_Validation_rows =
    KELTA_ROWS(netr_Validation, M(sam2), M(sam3), M(pac), M(generic), M(sam6));
static constexpr auto netr_Validation_levels =
    KELTA_LEVELS(netr_Validation, {2, ARM(sam2)}, {3, ARM(sam3)}, {4, ARM(pac)}, {5, ARM(generic)},
                 {6, ARM(sam6)}, {kDefault, kEmpty});
KELTA_UNION(netr_Validation, T_LEVEL16, netr_Validation_levels);
