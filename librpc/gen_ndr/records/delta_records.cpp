#include "librpc/gen_ndr/records/delta_records.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_DELTA_DOMAIN_rows = KELTA_ROWS(
    netr_DELTA_DOMAIN, M(domain_name), M(oem_information), M(force_logoff_time, "dlong"),
    M(min_password_length, "uint16"), M(password_history_length, "uint16"), M(max_password_age, "dlong"),
    M(min_password_age, "dlong"), M(sequence_num, "udlong"), M(domain_create_time, "NTTIME"),
    M(SecurityInformation, "uint32"), M(sdbuf), M(account_lockout), M(unknown2), M(unknown3), M(unknown4),
    M(logon_to_chgpass, "uint32"), M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_DOMAIN, "netlogon.netr_DELTA_DOMAIN", 0);

static constexpr auto netr_DELTA_GROUP_rows =
    KELTA_ROWS(netr_DELTA_GROUP, M(group_name), M(rid, "uint32"), M(attributes, "uint32"), M(description),
               M(SecurityInformation, "uint32"), M(sdbuf), M(unknown1), M(unknown2), M(unknown3), M(unknown4),
               M(unknown5, "uint32"), M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_GROUP, "netlogon.netr_DELTA_GROUP", 0);

static constexpr auto netr_DELTA_RENAME_rows =
    KELTA_ROWS(netr_DELTA_RENAME, M(OldName), M(NewName), M(unknown1), M(unknown2), M(unknown3), M(unknown4),
               M(unknown5, "uint32"), M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_RENAME, "netlogon.netr_DELTA_RENAME", 0);

static constexpr auto netr_DELTA_GROUP_MEMBER_rows =
    KELTA_ROWS(netr_DELTA_GROUP_MEMBER, M(rids, "uint32").by(OFF(num_rids)),
               M(attribs, "uint32").by(OFF(num_rids)), M(num_rids, "uint32"), M(unknown1, "uint32"),
               M(unknown2, "uint32"), M(unknown3, "uint32"), M(unknown4, "uint32"));
KELTA_STRUCT(netr_DELTA_GROUP_MEMBER, "netlogon.netr_DELTA_GROUP_MEMBER", 0);

static constexpr auto netr_DELTA_ALIAS_rows =
    KELTA_ROWS(netr_DELTA_ALIAS, M(alias_name), M(rid, "uint32"), M(SecurityInformation, "uint32"), M(sdbuf),
               M(description), M(unknown2), M(unknown3), M(unknown4), M(unknown5, "uint32"),
               M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_ALIAS, "netlogon.netr_DELTA_ALIAS", 0);

static constexpr auto netr_DELTA_ALIAS_MEMBER_rows =
    KELTA_ROWS(netr_DELTA_ALIAS_MEMBER, M(sids), M(unknown1, "uint32"), M(unknown2, "uint32"),
               M(unknown3, "uint32"), M(unknown4, "uint32"));
KELTA_STRUCT(netr_DELTA_ALIAS_MEMBER, "netlogon.netr_DELTA_ALIAS_MEMBER", 0);

static constexpr auto netr_DELTA_DELETE_USER_rows =
    KELTA_ROWS(netr_DELTA_DELETE_USER, M(account_name), M(unknown1), M(unknown2), M(unknown3), M(unknown4),
               M(unknown5, "uint32"), M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_DELETE_USER, "netlogon.netr_DELTA_DELETE_USER", 0);
