#include "librpc/gen_ndr/records/op_dorvex_pam.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto dvint_PamAuth_rows =
    KELTA_ROWS(dvint_PamAuth, M(in.client_name).with(F_REQUIRED | F_UTF8), M(in.client_pid), M(in.flags),
               M(in.info).with(F_REQUIRED), M(in.require_membership_of_sid).with(F_REQUIRED),
               M(out.validation).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_PamAuth);

static constexpr auto dvint_PamAuthCrap_rows = KELTA_ROWS(
    dvint_PamAuthCrap, M(in.client_name).with(F_REQUIRED | F_UTF8), M(in.client_pid), M(in.flags),
    M(in.user).with(F_REQUIRED | F_UTF8), M(in.domain).with(F_REQUIRED | F_UTF8),
    M(in.workstation).with(F_REQUIRED | F_UTF8), M(in.lm_resp).with(F_SECRET), M(in.nt_resp).with(F_SECRET),
    M(in.chal), M(in.logon_parameters), M(in.require_membership_of_sid).with(F_REQUIRED),
    M(out.authoritative), M(out.validation).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_PamAuthCrap);

static constexpr auto dvint_PamLogOff_rows =
    KELTA_ROWS(dvint_PamLogOff, M(in.client_name).with(F_REQUIRED | F_UTF8), M(in.client_pid), M(in.flags),
               M(in.user).with(F_REQUIRED | F_UTF8), M(in.krb5ccname).with(F_REQUIRED | F_UTF8), M(in.uid),
               M(out.result));
KELTA_OPERATION(dvint_PamLogOff);

static constexpr auto dvint_PamAuthCrapChangePassword_rows =
    KELTA_ROWS(dvint_PamAuthCrapChangePassword, M(in.client_name).with(F_REQUIRED | F_UTF8), M(in.client_pid),
               M(in.user).with(F_REQUIRED | F_UTF8), M(in.domain).with(F_REQUIRED | F_UTF8),
               M(in.new_nt_pswd).with(F_SECRET), M(in.old_nt_hash_enc).with(F_SECRET),
               M(in.new_lm_pswd).with(F_SECRET), M(in.old_lm_hash_enc).with(F_SECRET), M(out.result));
KELTA_OPERATION(dvint_PamAuthCrapChangePassword);

static constexpr auto dvint_PamAuthChangePassword_rows = KELTA_ROWS(
    dvint_PamAuthChangePassword, M(in.client_name).with(F_REQUIRED | F_UTF8), M(in.client_pid), M(in.flags),
    M(in.user).with(F_REQUIRED | F_UTF8), M(in.old_password).with(F_REQUIRED | F_UTF8 | F_SECRET),
    M(in.new_password).with(F_REQUIRED | F_UTF8 | F_SECRET), M(out.dominfo),
    M(out.reject_reason, "samPwdChangeReason").with(F_ENUM), M(out.result));
KELTA_OPERATION(dvint_PamAuthChangePassword);
