#include "librpc/gen_ndr/records/uas.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_UasInfo_rows =
    KELTA_ROWS(netr_UasInfo, M(account_name), M(priv), M(auth_flags), M(logon_count), M(bad_pw_count),
               M(last_logon), M(last_logoff), M(logoff_time), M(kickoff_time), M(password_age),
               M(pw_can_change), M(pw_must_change), M(computer), M(domain), M(script_path), M(unknown));
KELTA_STRUCT(netr_UasInfo, 0);

static constexpr auto netr_UasLogoffInfo_rows = KELTA_ROWS(netr_UasLogoffInfo, M(duration), M(logon_count));
KELTA_STRUCT(netr_UasLogoffInfo, 0);
