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
static constexpr Level netr_CONTROL_QUERY_INFORMATION_levels[] = {
    {1, 0}, {2, 1}, {3, 2}, {4, 3}, {kDefault, -1}};
KELTA_UNION(netr_CONTROL_QUERY_INFORMATION, 0, netr_CONTROL_QUERY_INFORMATION_levels);

// The text arms are wide strings on the wire, like every text of this interface.
static constexpr auto netr_CONTROL_DATA_INFORMATION_rows =
    KELTA_ROWS(netr_CONTROL_DATA_INFORMATION, M(domain), M(debug_level));
static constexpr Level netr_CONTROL_DATA_INFORMATION_levels[] = {
    {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {0xfffe, 1}, {kDefault, -1}};
KELTA_UNION(netr_CONTROL_DATA_INFORMATION, 0, netr_CONTROL_DATA_INFORMATION_levels);
