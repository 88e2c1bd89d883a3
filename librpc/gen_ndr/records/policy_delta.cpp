#include "librpc/gen_ndr/records/policy_delta.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_QUOTA_LIMITS_rows =
    KELTA_ROWS(netr_QUOTA_LIMITS, M(pagedpoollimit, "uint32"), M(nonpagedpoollimit, "uint32"),
               M(minimumworkingsetsize, "uint32"), M(maximumworkingsetsize, "uint32"),
               M(pagefilelimit, "uint32"), M(timelimit, "NTTIME"));
KELTA_STRUCT(netr_QUOTA_LIMITS, "netlogon.netr_QUOTA_LIMITS", 0);

static constexpr auto netr_DELTA_POLICY_rows =
    KELTA_ROWS(netr_DELTA_POLICY, M(maxlogsize, "uint32"), M(auditretentionperiod, "NTTIME"),
               M(auditingmode, "uint8"), M(maxauditeventcount, "uint32"),
               M(eventauditoptions, "uint32").by(OFF(maxauditeventcount)).counted(Count::plus_one),
               M(primary_domain_name), M(sid, "dom_sid2").with(F_SID2), M(quota_limits),
               M(sequence_num, "udlong"), M(db_create_time, "NTTIME"), M(SecurityInformation, "uint32"),
               M(sdbuf), M(unknown1), M(unknown2), M(unknown3), M(unknown4), M(unknown5, "uint32"),
               M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_POLICY, "netlogon.netr_DELTA_POLICY", 0);

static constexpr auto netr_DELTA_TRUSTED_DOMAIN_rows =
    KELTA_ROWS(netr_DELTA_TRUSTED_DOMAIN, M(domain_name), M(num_controllers, "uint32"),
               M(controller_names).by(OFF(num_controllers)), M(SecurityInformation, "uint32"), M(sdbuf),
               M(unknown1), M(unknown2), M(unknown3), M(unknown4), M(posix_offset, "uint32"),
               M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_TRUSTED_DOMAIN, "netlogon.netr_DELTA_TRUSTED_DOMAIN", 0);

static constexpr auto netr_DELTA_ACCOUNT_rows =
    KELTA_ROWS(netr_DELTA_ACCOUNT, M(privilege_entries, "uint32"), M(privilege_control, "uint32"),
               M(privilege_attrib, "uint32").by(OFF(privilege_entries)),
               M(privilege_name).by(OFF(privilege_entries)), M(quotalimits), M(system_flags, "uint32"),
               M(SecurityInformation, "uint32"), M(sdbuf), M(unknown1), M(unknown2), M(unknown3), M(unknown4),
               M(unknown5, "uint32"), M(unknown6, "uint32"), M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_ACCOUNT, "netlogon.netr_DELTA_ACCOUNT", 0);

static constexpr auto netr_CIPHER_VALUE_rows =
    KELTA_ROWS(netr_CIPHER_VALUE, M(len, "uint32"), M(maxlen, "uint32"),
               M(cipher_data, "uint8").by(OFF(len)).max_by(OFF(maxlen)).with(F_VARYING));
KELTA_STRUCT(netr_CIPHER_VALUE, "netlogon.netr_CIPHER_VALUE", T_SECRET);

static constexpr auto netr_DELTA_SECRET_rows =
    KELTA_ROWS(netr_DELTA_SECRET, M(current_cipher), M(current_cipher_set_time, "NTTIME"), M(old_cipher),
               M(old_cipher_set_time, "NTTIME"), M(SecurityInformation, "uint32"), M(sdbuf), M(unknown1),
               M(unknown2), M(unknown3), M(unknown4), M(unknown5, "uint32"), M(unknown6, "uint32"),
               M(unknown7, "uint32"), M(unknown8, "uint32"));
KELTA_STRUCT(netr_DELTA_SECRET, "netlogon.netr_DELTA_SECRET", 0);
