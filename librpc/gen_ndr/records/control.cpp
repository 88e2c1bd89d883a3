#include "librpc/gen_ndr/records/control.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_NETLOGON_INFO_1_rows =
    KELTA_ROWS(netr_NETLOGON_INFO_1, M(flags, "netr_InfoFlags"), M(pdc_connection_status));
KELTA_STRUCT(netr_NETLOGON_INFO_1, 0);

static constexpr auto netr_NETLOGON_INFO_2_rows =
    KELTA_ROWS(netr_NETLOGON_INFO_2, M(flags, "netr_InfoFlags"), M(pdc_connection_status), M(trusted_dc_name),
               M(tc_connection_status));
KELTA_STRUCT(netr_NETLOGON_INFO_2, 0);

static constexpr auto netr_NETLOGON_INFO_3_rows =
    KELTA_ROWS(netr_NETLOGON_INFO_3, M(flags, "netr_InfoFlags"), M(logon_attempts), M(unknown1), M(unknown2),
               M(unknown3), M(unknown4), M(unknown5));
KELTA_STRUCT(netr_NETLOGON_INFO_3, 0);

static constexpr auto netr_NETLOGON_INFO_4_rows =
    KELTA_ROWS(netr_NETLOGON_INFO_4, M(trusted_dc_name), M(trusted_domain_name));
KELTA_STRUCT(netr_NETLOGON_INFO_4, 0);

static constexpr auto netr_CONTROL_QUERY_INFORMATION_rows =
    KELTA_ROWS(netr_CONTROL_QUERY_INFORMATION, M(info1), M(info2), M(info3), M(info4));
static constexpr auto netr_CONTROL_QUERY_INFORMATION_levels =
    KELTA_LEVELS(netr_CONTROL_QUERY_INFORMATION, {1, ARM(info1)}, {2, ARM(info2)}, {3, ARM(info3)},
                 {4, ARM(info4)}, {kDefault, kEmpty});
KELTA_UNION(netr_CONTROL_QUERY_INFORMATION, 0, netr_CONTROL_QUERY_INFORMATION_levels);

// The text arms are wide strings on the wire, like every text of this interface.
static constexpr auto netr_CONTROL_DATA_INFORMATION_rows =
    KELTA_ROWS(netr_CONTROL_DATA_INFORMATION, M(domain), M(debug_level));
static constexpr auto netr_CONTROL_DATA_INFORMATION_levels = KELTA_LEVELS(
    netr_CONTROL_DATA_INFORMATION, {5, ARM(domain)}, {6, ARM(domain)}, {7, ARM(domain)}, {8, ARM(domain)},
    {9, ARM(domain)}, {10, ARM(domain)}, {0xfffe, ARM(debug_level)}, {kDefault, kEmpty});
KELTA_UNION(netr_CONTROL_DATA_INFORMATION, 0, netr_CONTROL_DATA_INFORMATION_levels);
