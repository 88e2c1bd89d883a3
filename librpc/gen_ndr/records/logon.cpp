#include "librpc/gen_ndr/records/logon.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_IdentityInfo_rows =
    KELTA_ROWS(netr_IdentityInfo, M(domain_name), M(parameter_control, "netr_LogonParameterControl"),
               M(logon_id), M(account_name), M(workstation));
KELTA_STRUCT(netr_IdentityInfo, 0);

static constexpr auto netr_PasswordInfo_rows =
    KELTA_ROWS(netr_PasswordInfo, M(identity_info), M(lmpassword), M(ntpassword));
KELTA_STRUCT(netr_PasswordInfo, 0);

static constexpr auto netr_ChallengeResponse_rows = KELTA_ROWS(
    netr_ChallengeResponse, M(length), M(size), M(data).by(OFF(length)).max_by(OFF(size)).with(F_VARYING));
KELTA_STRUCT(netr_ChallengeResponse, 0);

static constexpr auto netr_NetworkInfo_rows =
    KELTA_ROWS(netr_NetworkInfo, M(identity_info), M(challenge), M(nt).with(F_SECRET), M(lm).with(F_SECRET));
KELTA_STRUCT(netr_NetworkInfo, 0);

static constexpr auto netr_GenericInfo_rows =
    KELTA_ROWS(netr_GenericInfo, M(identity_info), M(package_name), M(length), M(data).by(OFF(length)));
KELTA_STRUCT(netr_GenericInfo, 0);

static constexpr auto netr_LogonLevel_rows = KELTA_ROWS(netr_LogonLevel, M(password), M(network), M(generic));
static constexpr auto netr_LogonLevel_levels = KELTA_LEVELS(
    netr_LogonLevel, {1, ARM(password)}, {2, ARM(network)}, {3, ARM(password)}, {4, ARM(generic)},
    {5, ARM(password)}, {6, ARM(network)}, {7, ARM(password)}, {kDefault, kEmpty});
KELTA_UNION(netr_LogonLevel, T_LEVEL16, netr_LogonLevel_levels);
