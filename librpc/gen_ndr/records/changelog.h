// Change-log entries and the account replication buffers.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

// The changed object as an entry names it: its SID held in place, or its name. On the wire
// the arm stands alone, with no level before it (the entry's flags say which), and the name
// is NUL-ended UTF-16 in place rather than behind a pointer.
struct netr_ChangeLogObject {
    KELTA_UNION_RECORD;
    uint32_t arm;
    dom_sid object_sid;
    const char* object_name;
};
KELTA_DESCRIBED(netr_ChangeLogObject)
KELTA_WIRE_FORM(netr_ChangeLogObject)

// flags is a true 16-bit field; bits 0x4 (SID included) and 0x8 (name included) select the
// arm of object, so its level is flags AND 0xC taken at every access. db_index and
// delta_type are single bytes on the wire although they are held in 32 bits.
struct netr_ChangeLogEntry {
    uint32_t serial_number1;
    uint32_t serial_number2;
    uint32_t object_rid;
    uint16_t flags;
    kelta::enum8 db_index;
    kelta::enum8 delta_type;
    netr_ChangeLogObject object;
};
KELTA_DESCRIBED(netr_ChangeLogEntry)

// The UAS replication position: a 16-byte computer name field held in place, a creation
// time and a serial number.
struct netr_UAS_INFO_0 {
    uint8_t computer_name[16];
    uint32_t timecreated;
    uint32_t serial_number;
};
KELTA_DESCRIBED(netr_UAS_INFO_0)

struct netr_AccountBuffer {
    kelta::DATA_BLOB blob;
};
KELTA_DESCRIBED(netr_AccountBuffer)

struct netr_AcctLockStr {
    kelta::dlong lockout_duration;
    uint64_t reset_count; // udlong
    uint32_t bad_attempt_lockout;
    uint32_t dummy;
};
KELTA_DESCRIBED(netr_AcctLockStr)

#undef KELTA_MODULE
