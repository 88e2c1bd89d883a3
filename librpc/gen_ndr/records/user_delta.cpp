#include "librpc/gen_ndr/records/user_delta.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_USER_PRIVATE_INFO_rows =
    KELTA_ROWS(netr_USER_PRIVATE_INFO, M(SensitiveDataFlag, "uint8"), M(DataLength, "uint32"),
               M(SensitiveData, "uint8").by(OFF(DataLength)).with(F_SECRET));
KELTA_STRUCT(netr_USER_PRIVATE_INFO, "netlogon.netr_USER_PRIVATE_INFO", 0);

static constexpr auto netr_DELTA_USER_rows = KELTA_ROWS(
    netr_DELTA_USER, M(account_name), M(full_name), M(rid, "uint32"), M(primary_gid, "uint32"),
    M(home_directory), M(home_drive), M(logon_script), M(description), M(workstations),
    M(last_logon, "NTTIME"), M(last_logoff, "NTTIME"), M(logon_hours), M(bad_password_count, "uint16"),
    M(logon_count, "uint16"), M(last_password_change, "NTTIME"), M(acct_expiry, "NTTIME"),
    M(acct_flags, "samr_AcctFlags"), M(lmpassword), M(ntpassword), M(nt_password_present, "uint8"),
    M(lm_password_present, "uint8"), M(password_expired, "uint8"), M(comment), M(parameters),
    M(country_code, "uint16"), M(code_page, "uint16"), M(user_private_info), M(SecurityInformation, "uint32"),
    M(sdbuf), M(profile_path), M(unknown2), M(unknown3), M(unknown4), M(unknown5, "uint32"),
    M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_USER, "netlogon.netr_DELTA_USER", 0);
