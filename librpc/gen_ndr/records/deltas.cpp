#include "librpc/gen_ndr/records/deltas.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_DELTA_UNION_rows = KELTA_ROWS(
    netr_DELTA_UNION, M(domain), M(group), M(rename_group), M(user), M(group_member), M(alias),
    M(alias_member), M(policy), M(trusted_domain), M(account), M(secret), M(delete_group), M(modified_count));
// Every level a NETR_DELTA_* constant names, in order; the six deletions that carry no
// record are empty, and so is every level no constant names.
static constexpr Level netr_DELTA_UNION_levels[] = {
    {1, 0},   {2, 1},   {3, -1},  {4, 2},   {5, 3},   {6, -1},  {7, 2},         {8, 4},
    {9, 5},   {10, -1}, {11, 2},  {12, 6},  {13, 7},  {14, 8},  {15, -1},       {16, 9},
    {17, -1}, {18, 10}, {19, -1}, {20, 11}, {21, 11}, {22, 12}, {kDefault, -1},
};
static_assert(std::size(netr_DELTA_UNION_levels) == 23);
KELTA_UNION(netr_DELTA_UNION, T_LEVEL16, netr_DELTA_UNION_levels);

static constexpr auto netr_DELTA_ID_UNION_rows =
    KELTA_ROWS(netr_DELTA_ID_UNION, M(rid), M(sid).with(F_SID2), M(name, "string"));
static constexpr Level netr_DELTA_ID_UNION_levels[] = {
    {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},  {8, 0},  {9, 0},  {10, 0}, {11, 0},
    {12, 0}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 2}, {19, 2}, {20, 0}, {21, 0}, {kDefault, -1},
};
static_assert(std::size(netr_DELTA_ID_UNION_levels) == 22);
KELTA_UNION(netr_DELTA_ID_UNION, T_LEVEL16, netr_DELTA_ID_UNION_levels);

static constexpr auto netr_DELTA_ENUM_rows =
    KELTA_ROWS(netr_DELTA_ENUM, M(delta_type, "netr_DeltaEnum"), M(delta_id_union).on(OFF(delta_type)),
               M(delta_union).on(OFF(delta_type)));
KELTA_STRUCT(netr_DELTA_ENUM, 0);

static constexpr auto netr_DELTA_ENUM_ARRAY_rows =
    KELTA_ROWS(netr_DELTA_ENUM_ARRAY, M(num_deltas), M(delta_enum).by(OFF(num_deltas)));
KELTA_STRUCT(netr_DELTA_ENUM_ARRAY, 0);
