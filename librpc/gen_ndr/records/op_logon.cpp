#include "librpc/gen_ndr/records/op_logon.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_LogonUasLogon_rows =
    KELTA_ROWS(netr_LogonUasLogon, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.workstation).with(F_REQUIRED), M(out.info), M(out.result));
KELTA_OPERATION(netr_LogonUasLogon);

static constexpr auto netr_LogonUasLogoff_rows =
    KELTA_ROWS(netr_LogonUasLogoff, M(in.server_name), M(in.account_name).with(F_REQUIRED),
               M(in.workstation).with(F_REQUIRED), M(out.info).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_LogonUasLogoff);

static constexpr auto netr_LogonSamLogon_rows = KELTA_ROWS(
    netr_LogonSamLogon, M(in.server_name), M(in.computer_name), M(in.credential), M(in.return_authenticator),
    M(out.return_authenticator), M(in.logon_level, "netr_LogonInfoClass"),
    M(in.logon).on(OFF(in.logon_level)), M(in.validation_level).with(F_ENUM_WIRE),
    M(out.validation).on(OFF(in.validation_level)), M(out.authoritative), M(out.result));
KELTA_OPERATION(netr_LogonSamLogon);

static constexpr auto netr_LogonSamLogoff_rows =
    KELTA_ROWS(netr_LogonSamLogoff, M(in.server_name), M(in.computer_name), M(in.credential),
               M(in.return_authenticator), M(out.return_authenticator),
               M(in.logon_level, "netr_LogonInfoClass"), M(in.logon).on(OFF(in.logon_level)), M(out.result));
KELTA_OPERATION(netr_LogonSamLogoff);

static constexpr auto netr_NetrLogonSendToSam_rows =
    KELTA_ROWS(netr_NetrLogonSendToSam, M(in.server_name), M(in.computer_name).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
               M(in.opaque_buffer).by(OFF(in.buffer_len)).with(F_REQUIRED), M(in.buffer_len).with(F_HIDDEN),
               M(out.result));
KELTA_OPERATION(netr_NetrLogonSendToSam);

static constexpr auto netr_LogonSamLogonEx_rows = KELTA_ROWS(
    netr_LogonSamLogonEx, M(in.server_name), M(in.computer_name), M(in.logon_level, "netr_LogonInfoClass"),
    M(in.logon).on(OFF(in.logon_level)), M(in.validation_level).with(F_ENUM_WIRE),
    M(out.validation).on(OFF(in.validation_level)), M(out.authoritative),
    M(in.flags, "netr_LogonSamLogon_flags"), M(out.flags, "netr_LogonSamLogon_flags"), M(out.result));
KELTA_OPERATION(netr_LogonSamLogonEx);

static constexpr auto netr_LogonSamLogonWithFlags_rows = KELTA_ROWS(
    netr_LogonSamLogonWithFlags, M(in.server_name), M(in.computer_name), M(in.credential),
    M(in.return_authenticator), M(out.return_authenticator), M(in.logon_level, "netr_LogonInfoClass"),
    M(in.logon).on(OFF(in.logon_level)), M(in.validation_level).with(F_ENUM_WIRE),
    M(out.validation).on(OFF(in.validation_level)), M(out.authoritative),
    M(in.flags, "netr_LogonSamLogon_flags"), M(out.flags, "netr_LogonSamLogon_flags"), M(out.result));
KELTA_OPERATION(netr_LogonSamLogonWithFlags);
