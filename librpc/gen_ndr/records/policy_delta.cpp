#include "librpc/gen_ndr/records/policy_delta.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_QUOTA_LIMITS_rows =
    KELTA_ROWS(netr_QUOTA_LIMITS, M(pagedpoollimit), M(nonpagedpoollimit), M(minimumworkingsetsize),
               M(maximumworkingsetsize), M(pagefilelimit), M(timelimit, "NTTIME"));
KELTA_STRUCT(netr_QUOTA_LIMITS, 0);

static constexpr auto netr_DELTA_POLICY_rows = KELTA_ROWS(
    netr_DELTA_POLICY, M(maxlogsize), M(auditretentionperiod, "NTTIME"), M(auditingmode),
    M(maxauditeventcount), M(eventauditoptions).by(OFF(maxauditeventcount)).counted(Count::plus_one),
    M(primary_domain_name), M(sid).with(F_SID2), M(quota_limits), M(sequence_num),
    M(db_create_time, "NTTIME"), M(SecurityInformation), M(sdbuf), M(unknown1), M(unknown2), M(unknown3),
    M(unknown4), M(unknown5), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_POLICY, 0);

static constexpr auto netr_DELTA_TRUSTED_DOMAIN_rows =
    KELTA_ROWS(netr_DELTA_TRUSTED_DOMAIN, M(domain_name), M(num_controllers),
               M(controller_names).by(OFF(num_controllers)), M(SecurityInformation), M(sdbuf), M(unknown1),
               M(unknown2), M(unknown3), M(unknown4), M(posix_offset), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_TRUSTED_DOMAIN, 0);

static constexpr auto netr_DELTA_ACCOUNT_rows =
    KELTA_ROWS(netr_DELTA_ACCOUNT, M(privilege_entries), M(privilege_control),
               M(privilege_attrib).by(OFF(privilege_entries)), M(privilege_name).by(OFF(privilege_entries)),
               M(quotalimits), M(system_flags), M(SecurityInformation), M(sdbuf), M(unknown1), M(unknown2),
               M(unknown3), M(unknown4), M(unknown5), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_ACCOUNT, 0);

static constexpr auto netr_CIPHER_VALUE_rows = KELTA_ROWS(
    netr_CIPHER_VALUE, M(len), M(maxlen), M(cipher_data).by(OFF(len)).max_by(OFF(maxlen)).with(F_VARYING));
KELTA_STRUCT(netr_CIPHER_VALUE, T_SECRET);

static constexpr auto netr_DELTA_SECRET_rows =
    KELTA_ROWS(netr_DELTA_SECRET, M(current_cipher), M(current_cipher_set_time, "NTTIME"), M(old_cipher),
               M(old_cipher_set_time, "NTTIME"), M(SecurityInformation), M(sdbuf), M(unknown1), M(unknown2),
               M(unknown3), M(unknown4), M(unknown5), M(unknown6), M(unknown7), M(unknown8));
KELTA_STRUCT(netr_DELTA_SECRET, 0);
