#include "librpc/gen_ndr/records/user_delta.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_USER_PRIVATE_INFO_rows =
    KELTA_ROWS(netr_USER_PRIVATE_INFO, M(SensitiveDataFlag), M(DataLength),
               M(SensitiveData).by(OFF(DataLength)).with(F_SECRET));
KELTA_STRUCT(netr_USER_PRIVATE_INFO, 0);

static constexpr auto netr_DELTA_USER_rows = KELTA_ROWS(
    netr_DELTA_USER, M(account_name), M(full_name), M(rid), M(primary_gid), M(home_directory), M(home_drive),
    M(logon_script), M(description), M(workstations), M(last_logon, "NTTIME"), M(last_logoff, "NTTIME"),
    M(logon_hours), M(bad_password_count), M(logon_count), M(last_password_change, "NTTIME"),
    M(acct_expiry, "NTTIME"), M(acct_flags, "samr_AcctFlags"), M(lmpassword), M(ntpassword),
    M(nt_password_present), M(lm_password_present), M(password_expired), M(comment), M(parameters),
    M(country_code), M(code_page), M(user_private_info), M(SecurityInformation), M(sdbuf), M(profile_path),
    M(unknown2), M(unknown3), M(unknown4), M(unknown5), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_USER, 0);
