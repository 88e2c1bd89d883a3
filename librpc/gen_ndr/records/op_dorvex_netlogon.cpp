#include "librpc/gen_ndr/records/op_dorvex_netlogon.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

// Both levels go on the wire as enumerations do, although they are plain 16-bit numbers here.
static constexpr auto dorvex_SamLogon_rows =
    KELTA_ROWS(dorvex_SamLogon, M(in.logon_level).with(F_ENUM_WIRE), M(in.logon).on(OFF(in.logon_level)),
               M(in.validation_level).with(F_ENUM_WIRE), M(out.validation).on(OFF(in.validation_level)),
               M(out.authoritative), M(out.result));
KELTA_OPERATION(dorvex_SamLogon);

static constexpr auto dorvex_DsrUpdateReadOnlyServerDnsRecords_rows =
    KELTA_ROWS(dorvex_DsrUpdateReadOnlyServerDnsRecords, M(in.site_name), M(in.dns_ttl),
               M(in.dns_names).with(F_REQUIRED), M(out.dns_names).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dorvex_DsrUpdateReadOnlyServerDnsRecords);

static constexpr auto dorvex_LogonControl_rows =
    KELTA_ROWS(dorvex_LogonControl, M(in.function_code, "netr_LogonControlCode"), M(in.level),
               M(in.data).on(OFF(in.function_code)), M(out.query).on(OFF(in.level)), M(out.result));
KELTA_OPERATION(dorvex_LogonControl);

static constexpr auto dorvex_GetForestTrustInformation_rows =
    KELTA_ROWS(dorvex_GetForestTrustInformation, M(in.trusted_domain_name), M(in.flags),
               M(out.forest_trust_info), M(out.result));
KELTA_OPERATION(dorvex_GetForestTrustInformation);

static constexpr auto dorvex_SendToSam_rows = KELTA_ROWS(dorvex_SendToSam, M(in.message), M(out.result));
KELTA_OPERATION(dorvex_SendToSam);
