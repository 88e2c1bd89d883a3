#include "librpc/gen_ndr/records/deltas.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_DELTA_UNION_rows = KELTA_ROWS(
    netr_DELTA_UNION, M(domain), M(group), M(rename_group), M(user), M(group_member), M(alias),
    M(alias_member), M(policy), M(trusted_domain), M(account), M(secret), M(delete_group), M(modified_count));
// Every level a NETR_DELTA_* constant names, in order; the six deletions that carry no
// record are empty, and so is every level no constant names.
static constexpr auto netr_DELTA_UNION_levels = KELTA_LEVELS(
    netr_DELTA_UNION, {1, ARM(domain)}, {2, ARM(group)}, {3, kEmpty}, {4, ARM(rename_group)}, {5, ARM(user)},
    {6, kEmpty}, {7, ARM(rename_group)}, {8, ARM(group_member)}, {9, ARM(alias)}, {10, kEmpty},
    {11, ARM(rename_group)}, {12, ARM(alias_member)}, {13, ARM(policy)}, {14, ARM(trusted_domain)},
    {15, kEmpty}, {16, ARM(account)}, {17, kEmpty}, {18, ARM(secret)}, {19, kEmpty}, {20, ARM(delete_group)},
    {21, ARM(delete_group)}, {22, ARM(modified_count)}, {kDefault, kEmpty});
KELTA_UNION(netr_DELTA_UNION, T_LEVEL16, netr_DELTA_UNION_levels);

static constexpr auto netr_DELTA_ID_UNION_rows =
    KELTA_ROWS(netr_DELTA_ID_UNION, M(rid), M(sid).with(F_SID2), M(name, "string"));
static constexpr auto netr_DELTA_ID_UNION_levels = KELTA_LEVELS(
    netr_DELTA_ID_UNION, {1, ARM(rid)}, {2, ARM(rid)}, {3, ARM(rid)}, {4, ARM(rid)}, {5, ARM(rid)},
    {6, ARM(rid)}, {7, ARM(rid)}, {8, ARM(rid)}, {9, ARM(rid)}, {10, ARM(rid)}, {11, ARM(rid)},
    {12, ARM(rid)}, {13, ARM(sid)}, {14, ARM(sid)}, {15, ARM(sid)}, {16, ARM(sid)}, {17, ARM(sid)},
    {18, ARM(name)}, {19, ARM(name)}, {20, ARM(rid)}, {21, ARM(rid)}, {kDefault, kEmpty});
KELTA_UNION(netr_DELTA_ID_UNION, T_LEVEL16, netr_DELTA_ID_UNION_levels);

static constexpr auto netr_DELTA_ENUM_rows =
    KELTA_ROWS(netr_DELTA_ENUM, M(delta_type, "netr_DeltaEnum"), M(delta_id_union).on(OFF(delta_type)),
               M(delta_union).on(OFF(delta_type)));
KELTA_STRUCT(netr_DELTA_ENUM, 0);

static constexpr auto netr_DELTA_ENUM_ARRAY_rows =
    KELTA_ROWS(netr_DELTA_ENUM_ARRAY, M(num_deltas), M(delta_enum).by(OFF(num_deltas)));
KELTA_STRUCT(netr_DELTA_ENUM_ARRAY, 0);
