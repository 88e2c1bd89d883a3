#include "librpc/gen_ndr/records/secure_channel.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_Credential_rows = KELTA_ROWS(netr_Credential, M(data, "uint8"));
KELTA_STRUCT(netr_Credential, "netlogon.netr_Credential", T_PUBLIC);

static constexpr auto netr_Authenticator_rows =
    KELTA_ROWS(netr_Authenticator, M(cred), M(timestamp, "time_t"));
KELTA_STRUCT(netr_Authenticator, "netlogon.netr_Authenticator", T_PUBLIC);

static constexpr auto netlogon_server_pipe_state_rows =
    KELTA_ROWS(netlogon_server_pipe_state, M(client_challenge), M(server_challenge));
KELTA_STRUCT(netlogon_server_pipe_state, "netlogon.server_pipe_state", T_PUBLIC);

static constexpr auto netr_CryptPassword_rows =
    KELTA_ROWS(netr_CryptPassword, M(data, "uint8"), M(length, "uint32"));
KELTA_STRUCT(netr_CryptPassword, "netlogon.netr_CryptPassword", T_SECRET);

static constexpr auto NL_PASSWORD_VERSION_rows =
    KELTA_ROWS(NL_PASSWORD_VERSION, M(ReservedField, "uint32"), M(PasswordVersionNumber, "uint32"),
               M(PasswordVersionPresent, "uint32"));
KELTA_STRUCT(NL_PASSWORD_VERSION, "netlogon.NL_PASSWORD_VERSION", 0);

static constexpr auto netr_Capabilities_rows =
    KELTA_ROWS(netr_Capabilities, M(server_capabilities, "uint32"));
static constexpr auto netr_Capabilities_levels =
    KELTA_LEVELS(netr_Capabilities, {1, ARM(server_capabilities)}, {2, ARM(server_capabilities)});
KELTA_UNION(netr_Capabilities, "netlogon.netr_Capabilities", 0, netr_Capabilities_levels);
