#include "librpc/gen_ndr/records/uas.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_UasInfo_rows = KELTA_ROWS(
    netr_UasInfo, M(account_name), M(priv, "uint32"), M(auth_flags, "uint32"), M(logon_count, "uint32"),
    M(bad_pw_count, "uint32"), M(last_logon, "time_t"), M(last_logoff, "time_t"), M(logoff_time, "time_t"),
    M(kickoff_time, "time_t"), M(password_age, "uint32"), M(pw_can_change, "time_t"),
    M(pw_must_change, "time_t"), M(computer), M(domain), M(script_path), M(unknown, "uint32"));
KELTA_STRUCT(netr_UasInfo, "netlogon.netr_UasInfo", 0);

static constexpr auto netr_UasLogoffInfo_rows =
    KELTA_ROWS(netr_UasLogoffInfo, M(duration, "uint32"), M(logon_count, "uint16"));
KELTA_STRUCT(netr_UasLogoffInfo, "netlogon.netr_UasLogoffInfo", 0);
