#include "librpc/gen_ndr/records/changelog.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

// object_name has no base type of its own; it is a wide string like every other text of
// the interface.
static constexpr auto netr_ChangeLogObject_rows =
    KELTA_ROWS(netr_ChangeLogObject, M(object_sid), M(object_name).with(F_REQUIRED));
// Levels 0 and 12 (neither bit, or both) are the empty arm.
static constexpr auto netr_ChangeLogObject_levels =
    KELTA_LEVELS(netr_ChangeLogObject, {4, ARM(object_sid)}, {8, ARM(object_name)}, {kDefault, kEmpty});
KELTA_UNION(netr_ChangeLogObject, T_NO_LEVEL, netr_ChangeLogObject_levels);

static constexpr auto netr_ChangeLogEntry_rows =
    KELTA_ROWS(netr_ChangeLogEntry, M(serial_number1), M(serial_number2), M(object_rid),
               M(flags, "netr_ChangeLogFlags"), M(db_index, "netr_SamDatabaseID8Bit"),
               M(delta_type, "netr_DeltaEnum8Bit"), M(object).on(OFF(flags), 0xC));
KELTA_STRUCT(netr_ChangeLogEntry, T_PUBLIC);

static constexpr auto netr_UAS_INFO_0_rows =
    KELTA_ROWS(netr_UAS_INFO_0, M(computer_name), M(timecreated), M(serial_number));
KELTA_STRUCT(netr_UAS_INFO_0, 0);

static constexpr auto netr_AccountBuffer_rows = KELTA_ROWS(netr_AccountBuffer, M(blob));
KELTA_STRUCT(netr_AccountBuffer, T_NO_PAD);

static constexpr auto netr_AcctLockStr_rows =
    KELTA_ROWS(netr_AcctLockStr, M(lockout_duration), M(reset_count), M(bad_attempt_lockout), M(dummy));
KELTA_STRUCT(netr_AcctLockStr, T_PUBLIC);
