#include "librpc/gen_ndr/records/user_delta.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_USER_PRIVATE_INFO_rows =
    KELTA_ROWS(netr_USER_PRIVATE_INFO, M(SensitiveDataFlag, "uint8"), M(DataLength, "uint32"),
               M(SensitiveData, "uint8").by(OFF(DataLength)).with(F_SECRET));
KELTA_STRUCT(netr_USER_PRIVATE_INFO, "netlogon.netr_USER_PRIVATE_INFO", 0);

static constexpr auto netr_DELTA_USER_rows = KELTA_ROWS(
    netr_DELTA_USER, M(account_name, "lsa_String"), M(full_name, "lsa_String"), M(rid, "uint32"),
    M(primary_gid, "uint32"), M(home_directory, "lsa_String"), M(home_drive, "lsa_String"),
    M(logon_script, "lsa_String"), M(description, "lsa_String"), M(workstations, "lsa_String"),
    M(last_logon, "NTTIME"), M(last_logoff, "NTTIME"), M(logon_hours, "samr_LogonHours"),
    M(bad_password_count, "uint16"), M(logon_count, "uint16"), M(last_password_change, "NTTIME"),
    M(acct_expiry, "NTTIME"), M(acct_flags, "samr_AcctFlags"), M(lmpassword, "samr_Password"),
    M(ntpassword, "samr_Password"), M(nt_password_present, "uint8"), M(lm_password_present, "uint8"),
    M(password_expired, "uint8"), M(comment, "lsa_String"), M(parameters, "lsa_BinaryString"),
    M(country_code, "uint16"), M(code_page, "uint16"), M(user_private_info, "netr_USER_PRIVATE_INFO"),
    M(SecurityInformation, "uint32"), M(sdbuf, "sec_desc_buf"), M(profile_path, "lsa_String"),
    M(unknown2, "lsa_String"), M(unknown3, "lsa_String"), M(unknown4, "lsa_String"), M(unknown5, "uint32"),
    M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_USER, "netlogon.netr_DELTA_USER", 0);
