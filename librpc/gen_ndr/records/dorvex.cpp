#include "librpc/gen_ndr/records/dorvex.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto dvint_TransID_rows =
    KELTA_ROWS(dvint_TransID, M(type_hint, "id_type"), M(domain_index), M(rid), M(xid));
KELTA_STRUCT(dvint_TransID, 0);

static constexpr auto dvint_TransIDArray_rows =
    KELTA_ROWS(dvint_TransIDArray, M(num_ids), M(ids).by(OFF(num_ids)).with(F_CONFORMANT));
KELTA_STRUCT(dvint_TransIDArray, 0);

static constexpr auto dvint_userinfo_rows =
    KELTA_ROWS(dvint_userinfo, M(domain_name).with(F_UTF8), M(acct_name).with(F_UTF8),
               M(full_name).with(F_UTF8), M(homedir).with(F_UTF8), M(shell).with(F_UTF8), M(uid),
               M(primary_gid), M(primary_group_name).with(F_UTF8), M(user_sid), M(group_sid));
KELTA_STRUCT(dvint_userinfo, T_PUBLIC);

static constexpr auto dvint_SidArray_rows =
    KELTA_ROWS(dvint_SidArray, M(num_sids), M(sids).by(OFF(num_sids)).with(F_CONFORMANT));
KELTA_STRUCT(dvint_SidArray, T_PUBLIC);

static constexpr auto dvint_RidArray_rows =
    KELTA_ROWS(dvint_RidArray, M(num_rids), M(rids).by(OFF(num_rids)).with(F_CONFORMANT));
KELTA_STRUCT(dvint_RidArray, T_PUBLIC);

static constexpr auto dvint_Principal_rows =
    KELTA_ROWS(dvint_Principal, M(sid), M(type, "lsa_SidType"), M(name).with(F_UTF8));
KELTA_STRUCT(dvint_Principal, T_PUBLIC);

static constexpr auto dvint_Principals_rows =
    KELTA_ROWS(dvint_Principals, M(num_principals), M(principals).by(OFF(num_principals)).with(F_CONFORMANT));
KELTA_STRUCT(dvint_Principals, T_PUBLIC);

static constexpr auto dvint_userinfos_rows =
    KELTA_ROWS(dvint_userinfos, M(num_userinfos), M(userinfos).by(OFF(num_userinfos)).with(F_CONFORMANT));
KELTA_STRUCT(dvint_userinfos, T_PUBLIC);

static constexpr auto dvint_Validation_rows =
    KELTA_ROWS(dvint_Validation, M(level), M(validation).on(OFF(level)), M(krb5ccname).with(F_UTF8));
KELTA_STRUCT(dvint_Validation, T_PUBLIC);

static constexpr auto dvint_AuthUserInfo_rows =
    KELTA_ROWS(dvint_AuthUserInfo, M(username).with(F_UTF8), M(password).with(F_UTF8 | F_SECRET),
               M(krb5_cc_type).with(F_UTF8), M(uid));
KELTA_STRUCT(dvint_AuthUserInfo, T_PUBLIC);

static constexpr auto dvint_PamAuthCrapValidation_rows =
    KELTA_ROWS(dvint_PamAuthCrapValidation, M(level), M(validation).on(OFF(level)));
KELTA_STRUCT(dvint_PamAuthCrapValidation, T_PUBLIC);
