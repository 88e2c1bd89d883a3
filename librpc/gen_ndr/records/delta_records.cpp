#include "librpc/gen_ndr/records/delta_records.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_DELTA_DOMAIN_rows = KELTA_ROWS(
    netr_DELTA_DOMAIN, M(domain_name), M(oem_information), M(force_logoff_time), M(min_password_length),
    M(password_history_length), M(max_password_age), M(min_password_age), M(sequence_num),
    M(domain_create_time, "NTTIME"), M(SecurityInformation), M(sdbuf), M(account_lockout), M(unknown2),
    M(unknown3), M(unknown4), M(logon_to_chgpass), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_DOMAIN, 0);

static constexpr auto netr_DELTA_GROUP_rows = KELTA_ROWS(
    netr_DELTA_GROUP, M(group_name), M(rid), M(attributes), M(description), M(SecurityInformation), M(sdbuf),
    M(unknown1), M(unknown2), M(unknown3), M(unknown4), M(unknown5), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_GROUP, 0);

static constexpr auto netr_DELTA_RENAME_rows =
    KELTA_ROWS(netr_DELTA_RENAME, M(OldName), M(NewName), M(unknown1), M(unknown2), M(unknown3), M(unknown4),
               M(unknown5), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_RENAME, 0);

static constexpr auto netr_DELTA_GROUP_MEMBER_rows =
    KELTA_ROWS(netr_DELTA_GROUP_MEMBER, M(rids).by(OFF(num_rids)), M(attribs).by(OFF(num_rids)), M(num_rids),
               M(unknown1), M(unknown2), M(unknown3), M(unknown4));
KELTA_STRUCT(netr_DELTA_GROUP_MEMBER, 0);

static constexpr auto netr_DELTA_ALIAS_rows =
    KELTA_ROWS(netr_DELTA_ALIAS, M(alias_name), M(rid), M(SecurityInformation), M(sdbuf), M(description),
               M(unknown2), M(unknown3), M(unknown4), M(unknown5), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_ALIAS, 0);

static constexpr auto netr_DELTA_ALIAS_MEMBER_rows =
    KELTA_ROWS(netr_DELTA_ALIAS_MEMBER, M(sids), M(unknown1), M(unknown2), M(unknown3), M(unknown4));
KELTA_STRUCT(netr_DELTA_ALIAS_MEMBER, 0);

static constexpr auto netr_DELTA_DELETE_USER_rows =
    KELTA_ROWS(netr_DELTA_DELETE_USER, M(account_name), M(unknown1), M(unknown2), M(unknown3), M(unknown4),
               M(unknown5), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_DELETE_USER, 0);
