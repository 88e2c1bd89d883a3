#include "librpc/gen_ndr/records/sendtosam.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_SendToSamResetBadPasswordCount_rows =
    KELTA_ROWS(netr_SendToSamResetBadPasswordCount, M(guid));
KELTA_STRUCT(netr_SendToSamResetBadPasswordCount, 0);

static constexpr auto netr_SendToSamMessage_rows = KELTA_ROWS(netr_SendToSamMessage, M(reset_bad_password));
// Every level but 1 is the empty arm; none is refused.
static constexpr auto netr_SendToSamMessage_levels =
    KELTA_LEVELS(netr_SendToSamMessage, {1, ARM(reset_bad_password)}, {kDefault, kEmpty});
KELTA_UNION(netr_SendToSamMessage, T_NO_LEVEL, netr_SendToSamMessage_levels);

static constexpr auto netr_SendToSamBase_rows =
    KELTA_ROWS(netr_SendToSamBase, M(message_type, "netr_SendToSamType"), M(message_size),
               M(message).on(OFF(message_type)));
KELTA_STRUCT(netr_SendToSamBase, T_PUBLIC);
