#include "librpc/gen_ndr/records/op_secure_channel.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_ServerReqChallenge_rows =
    KELTA_ROWS(netr_ServerReqChallenge, M(in.server_name), M(in.computer_name).with(F_REQUIRED),
               M(in.credentials).with(F_REQUIRED), M(out.return_credentials).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_ServerReqChallenge);

static constexpr auto netr_ServerAuthenticate_rows =
    KELTA_ROWS(netr_ServerAuthenticate, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.secure_channel_type, "netr_SchannelType"), M(in.computer_name).with(F_REQUIRED),
               M(in.credentials).with(F_REQUIRED), M(out.return_credentials).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_ServerAuthenticate);

static constexpr auto netr_ServerPasswordSet_rows =
    KELTA_ROWS(netr_ServerPasswordSet, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.secure_channel_type, "netr_SchannelType"), M(in.computer_name).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
               M(in.new_password).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_ServerPasswordSet);

static constexpr auto netr_ServerAuthenticate2_rows =
    KELTA_ROWS(netr_ServerAuthenticate2, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.secure_channel_type, "netr_SchannelType"), M(in.computer_name).with(F_REQUIRED),
               M(in.credentials).with(F_REQUIRED), M(out.return_credentials).with(F_REQUIRED),
               M(in.negotiate_flags, "netr_NegotiateFlags"), M(out.negotiate_flags, "netr_NegotiateFlags"),
               M(out.result));
KELTA_OPERATION(netr_ServerAuthenticate2);

static constexpr auto netr_LogonGetCapabilities_rows =
    KELTA_ROWS(netr_LogonGetCapabilities, M(in.server_name).with(F_REQUIRED), M(in.computer_name),
               M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
               M(out.return_authenticator).with(F_REQUIRED), M(in.query_level),
               M(out.capabilities).on(OFF(in.query_level)), M(out.result));
KELTA_OPERATION(netr_LogonGetCapabilities);

static constexpr auto netr_ServerAuthenticate3_rows =
    KELTA_ROWS(netr_ServerAuthenticate3, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.secure_channel_type, "netr_SchannelType"), M(in.computer_name).with(F_REQUIRED),
               M(in.credentials).with(F_REQUIRED), M(out.return_credentials).with(F_REQUIRED),
               M(in.negotiate_flags, "netr_NegotiateFlags"), M(out.negotiate_flags, "netr_NegotiateFlags"),
               M(out.rid), M(out.result));
KELTA_OPERATION(netr_ServerAuthenticate3);

static constexpr auto netr_LogonGetDomainInfo_rows =
    KELTA_ROWS(netr_LogonGetDomainInfo, M(in.server_name).with(F_REQUIRED), M(in.computer_name),
               M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
               M(out.return_authenticator).with(F_REQUIRED), M(in.level), M(in.query).on(OFF(in.level)),
               M(out.info).on(OFF(in.level)), M(out.result));
KELTA_OPERATION(netr_LogonGetDomainInfo);

static constexpr auto netr_ServerPasswordSet2_rows =
    KELTA_ROWS(netr_ServerPasswordSet2, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.secure_channel_type, "netr_SchannelType"), M(in.computer_name).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
               M(in.new_password).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_ServerPasswordSet2);

static constexpr auto netr_ServerPasswordGet_rows =
    KELTA_ROWS(netr_ServerPasswordGet, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.secure_channel_type, "netr_SchannelType"), M(in.computer_name).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
               M(out.password).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_ServerPasswordGet);

static constexpr auto netr_ServerTrustPasswordsGet_rows = KELTA_ROWS(
    netr_ServerTrustPasswordsGet, M(in.server_name), M(in.account_name).with(F_REQUIRED),
    M(in.secure_channel_type, "netr_SchannelType"), M(in.computer_name).with(F_REQUIRED),
    M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
    M(out.new_owf_password).with(F_REQUIRED), M(out.old_owf_password).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_ServerTrustPasswordsGet);

static constexpr auto netr_ServerGetTrustInfo_rows =
    KELTA_ROWS(netr_ServerGetTrustInfo, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.secure_channel_type, "netr_SchannelType"), M(in.computer_name).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
               M(out.new_owf_password).with(F_REQUIRED), M(out.old_owf_password).with(F_REQUIRED),
               M(out.trust_info), M(out.result));
KELTA_OPERATION(netr_ServerGetTrustInfo);
