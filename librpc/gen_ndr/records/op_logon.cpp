#include "librpc/gen_ndr/records/op_logon.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_LogonUasLogon_rows =
    KELTA_ROWS(netr_LogonUasLogon, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.workstation).with(F_REQUIRED), M(out.info), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_LogonUasLogon, "netlogon.netr_LogonUasLogon");

static constexpr auto netr_LogonUasLogoff_rows = KELTA_ROWS(
    netr_LogonUasLogoff, M(in.server_name), M(in.account_name).with(F_REQUIRED),
    M(in.workstation).with(F_REQUIRED), M(out.info).with(F_REQUIRED), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_LogonUasLogoff, "netlogon.netr_LogonUasLogoff");

static constexpr auto netr_LogonSamLogon_rows = KELTA_ROWS(
    netr_LogonSamLogon, M(in.server_name), M(in.computer_name), M(in.credential), M(in.return_authenticator),
    M(out.return_authenticator), M(in.logon_level, "netr_LogonInfoClass"),
    M(in.logon).on(OFF(in.logon_level)), M(in.validation_level, "uint16").with(F_ENUM_WIRE),
    M(out.validation).on(OFF(in.validation_level)), M(out.authoritative, "uint8"),
    M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_LogonSamLogon, "netlogon.netr_LogonSamLogon");

static constexpr auto netr_LogonSamLogoff_rows = KELTA_ROWS(
    netr_LogonSamLogoff, M(in.server_name), M(in.computer_name), M(in.credential), M(in.return_authenticator),
    M(out.return_authenticator), M(in.logon_level, "netr_LogonInfoClass"),
    M(in.logon).on(OFF(in.logon_level)), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_LogonSamLogoff, "netlogon.netr_LogonSamLogoff");

static constexpr auto netr_NetrLogonSendToSam_rows =
    KELTA_ROWS(netr_NetrLogonSendToSam, M(in.server_name), M(in.computer_name).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
               M(in.opaque_buffer, "uint8").by(OFF(in.buffer_len)).with(F_REQUIRED),
               M(in.buffer_len, "uint32").with(F_HIDDEN), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_NetrLogonSendToSam, "netlogon.netr_NetrLogonSendToSam");

static constexpr auto netr_LogonSamLogonEx_rows = KELTA_ROWS(
    netr_LogonSamLogonEx, M(in.server_name), M(in.computer_name), M(in.logon_level, "netr_LogonInfoClass"),
    M(in.logon).on(OFF(in.logon_level)), M(in.validation_level, "uint16").with(F_ENUM_WIRE),
    M(out.validation).on(OFF(in.validation_level)), M(out.authoritative, "uint8"),
    M(in.flags, "netr_LogonSamLogon_flags"), M(out.flags, "netr_LogonSamLogon_flags"),
    M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_LogonSamLogonEx, "netlogon.netr_LogonSamLogonEx");

static constexpr auto netr_LogonSamLogonWithFlags_rows = KELTA_ROWS(
    netr_LogonSamLogonWithFlags, M(in.server_name), M(in.computer_name), M(in.credential),
    M(in.return_authenticator), M(out.return_authenticator), M(in.logon_level, "netr_LogonInfoClass"),
    M(in.logon).on(OFF(in.logon_level)), M(in.validation_level, "uint16").with(F_ENUM_WIRE),
    M(out.validation).on(OFF(in.validation_level)), M(out.authoritative, "uint8"),
    M(in.flags, "netr_LogonSamLogon_flags"), M(out.flags, "netr_LogonSamLogon_flags"),
    M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_LogonSamLogonWithFlags, "netlogon.netr_LogonSamLogonWithFlags");
