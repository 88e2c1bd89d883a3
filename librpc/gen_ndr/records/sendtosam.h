// Send-to-SAM message records: a base record with a message type, a size and the message
// body, of which one form exists (the reset of an account's bad-password count by GUID).
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

struct netr_SendToSamResetBadPasswordCount {
    GUID guid;
};
KELTA_DESCRIBED(netr_SendToSamResetBadPasswordCount)

// Switched by the whole 32-bit `message_type` of the base record, so a type of 65536 + 1 is
// not level 1. On the wire the body stands alone: no level precedes it.
struct netr_SendToSamMessage {
    KELTA_UNION_RECORD;
    uint32_t arm;
    netr_SendToSamResetBadPasswordCount reset_bad_password;
};
KELTA_DESCRIBED(netr_SendToSamMessage)

// `message_size` is carried as given: nothing ties it to the body.
struct netr_SendToSamBase {
    enum16 message_type;
    uint32_t message_size;
    netr_SendToSamMessage message;
};
KELTA_DESCRIBED(netr_SendToSamBase)

#undef KELTA_MODULE
