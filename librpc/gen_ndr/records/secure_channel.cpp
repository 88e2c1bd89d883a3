#include "librpc/gen_ndr/records/secure_channel.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_Credential_rows = KELTA_ROWS(netr_Credential, M(data));
KELTA_STRUCT(netr_Credential, T_PUBLIC);

static constexpr auto netr_Authenticator_rows = KELTA_ROWS(netr_Authenticator, M(cred), M(timestamp));
KELTA_STRUCT(netr_Authenticator, T_PUBLIC);

static constexpr auto netlogon_server_pipe_state_rows =
    KELTA_ROWS(netlogon_server_pipe_state, M(client_challenge), M(server_challenge));
KELTA_STRUCT(netlogon_server_pipe_state, T_PUBLIC);

static constexpr auto netr_CryptPassword_rows = KELTA_ROWS(netr_CryptPassword, M(data), M(length));
KELTA_STRUCT(netr_CryptPassword, T_SECRET);

static constexpr auto NL_PASSWORD_VERSION_rows =
    KELTA_ROWS(NL_PASSWORD_VERSION, M(ReservedField), M(PasswordVersionNumber), M(PasswordVersionPresent));
KELTA_STRUCT(NL_PASSWORD_VERSION, 0);

static constexpr auto netr_Capabilities_rows = KELTA_ROWS(netr_Capabilities, M(server_capabilities));
static constexpr auto netr_Capabilities_levels =
    KELTA_LEVELS(netr_Capabilities, {1, ARM(server_capabilities)}, {2, ARM(server_capabilities)});
KELTA_UNION(netr_Capabilities, 0, netr_Capabilities_levels);
