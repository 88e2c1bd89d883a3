#include "librpc/gen_ndr/records/op_replication.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_DatabaseDeltas_rows = KELTA_ROWS(
    netr_DatabaseDeltas, M(in.logon_server, "uint16").with(F_IN | F_REQUIRED),
    M(in.computername, "uint16").with(F_IN | F_REQUIRED),
    M(in.credential, "netr_Authenticator").with(F_IN | F_REQUIRED),
    M(in.return_authenticator, "netr_Authenticator").with(F_IN | F_REQUIRED),
    M(out.return_authenticator, "netr_Authenticator").with(F_OUT | F_REQUIRED),
    M(in.database_id, "netr_SamDatabaseID").with(F_IN), M(in.sequence_num, "udlong").with(F_IN),
    M(out.sequence_num, "udlong").with(F_OUT), M(out.delta_enum_array, "netr_DELTA_ENUM_ARRAY").with(F_OUT),
    M(in.preferredmaximumlength, "uint32").with(F_IN), M(out.result, "NTSTATUS").with(F_OUT | F_RESULT));
KELTA_OPERATION(netr_DatabaseDeltas, "netlogon.netr_DatabaseDeltas", 7);

static constexpr auto netr_DatabaseSync_rows = KELTA_ROWS(
    netr_DatabaseSync, M(in.logon_server, "uint16").with(F_IN | F_REQUIRED),
    M(in.computername, "uint16").with(F_IN | F_REQUIRED),
    M(in.credential, "netr_Authenticator").with(F_IN | F_REQUIRED),
    M(in.return_authenticator, "netr_Authenticator").with(F_IN | F_REQUIRED),
    M(out.return_authenticator, "netr_Authenticator").with(F_OUT | F_REQUIRED),
    M(in.database_id, "netr_SamDatabaseID").with(F_IN), M(in.sync_context, "uint32").with(F_IN),
    M(out.sync_context, "uint32").with(F_OUT), M(out.delta_enum_array, "netr_DELTA_ENUM_ARRAY").with(F_OUT),
    M(in.preferredmaximumlength, "uint32").with(F_IN), M(out.result, "NTSTATUS").with(F_OUT | F_RESULT));
KELTA_OPERATION(netr_DatabaseSync, "netlogon.netr_DatabaseSync", 8);

static constexpr auto netr_AccountDeltas_rows = KELTA_ROWS(
    netr_AccountDeltas, M(in.logon_server, "uint16").with(F_IN),
    M(in.computername, "uint16").with(F_IN | F_REQUIRED), M(in.credential, "netr_Authenticator").with(F_IN),
    M(in.return_authenticator, "netr_Authenticator").with(F_IN | F_REQUIRED),
    M(out.return_authenticator, "netr_Authenticator").with(F_OUT | F_REQUIRED),
    M(in.uas, "netr_UAS_INFO_0").with(F_IN), M(in.count, "uint32").with(F_IN),
    M(in.level, "uint32").with(F_IN), M(in.buffersize, "uint32").with(F_IN),
    M(out.buffer, "netr_AccountBuffer").with(F_OUT | F_REQUIRED), M(out.count_returned, "uint32").with(F_OUT),
    M(out.total_entries, "uint32").with(F_OUT), M(out.recordid, "netr_UAS_INFO_0").with(F_OUT | F_REQUIRED),
    M(out.result, "NTSTATUS").with(F_OUT | F_RESULT));
KELTA_OPERATION(netr_AccountDeltas, "netlogon.netr_AccountDeltas", 9);

static constexpr auto netr_AccountSync_rows = KELTA_ROWS(
    netr_AccountSync, M(in.logon_server, "uint16").with(F_IN),
    M(in.computername, "uint16").with(F_IN | F_REQUIRED), M(in.credential, "netr_Authenticator").with(F_IN),
    M(in.return_authenticator, "netr_Authenticator").with(F_IN | F_REQUIRED),
    M(out.return_authenticator, "netr_Authenticator").with(F_OUT | F_REQUIRED),
    M(in.reference, "uint32").with(F_IN), M(in.level, "uint32").with(F_IN),
    M(in.buffersize, "uint32").with(F_IN), M(out.buffer, "netr_AccountBuffer").with(F_OUT | F_REQUIRED),
    M(out.count_returned, "uint32").with(F_OUT), M(out.total_entries, "uint32").with(F_OUT),
    M(out.next_reference, "uint32").with(F_OUT), M(in.recordid, "netr_UAS_INFO_0").with(F_IN | F_REQUIRED),
    M(out.recordid, "netr_UAS_INFO_0").with(F_OUT | F_REQUIRED),
    M(out.result, "NTSTATUS").with(F_OUT | F_RESULT));
KELTA_OPERATION(netr_AccountSync, "netlogon.netr_AccountSync", 10);

static constexpr auto netr_DatabaseSync2_rows = KELTA_ROWS(
    netr_DatabaseSync2, M(in.logon_server, "uint16").with(F_IN | F_REQUIRED),
    M(in.computername, "uint16").with(F_IN | F_REQUIRED),
    M(in.credential, "netr_Authenticator").with(F_IN | F_REQUIRED),
    M(in.return_authenticator, "netr_Authenticator").with(F_IN | F_REQUIRED),
    M(out.return_authenticator, "netr_Authenticator").with(F_OUT | F_REQUIRED),
    M(in.database_id, "netr_SamDatabaseID").with(F_IN), M(in.restart_state, "SyncStateEnum").with(F_IN),
    M(in.sync_context, "uint32").with(F_IN), M(out.sync_context, "uint32").with(F_OUT),
    M(out.delta_enum_array, "netr_DELTA_ENUM_ARRAY").with(F_OUT),
    M(in.preferredmaximumlength, "uint32").with(F_IN), M(out.result, "NTSTATUS").with(F_OUT | F_RESULT));
KELTA_OPERATION(netr_DatabaseSync2, "netlogon.netr_DatabaseSync2", 16);

static constexpr auto netr_DatabaseRedo_rows =
    KELTA_ROWS(netr_DatabaseRedo, M(in.logon_server, "uint16").with(F_IN | F_REQUIRED),
               M(in.computername, "uint16").with(F_IN | F_REQUIRED),
               M(in.credential, "netr_Authenticator").with(F_IN | F_REQUIRED),
               M(in.return_authenticator, "netr_Authenticator").with(F_IN | F_REQUIRED),
               M(out.return_authenticator, "netr_Authenticator").with(F_OUT | F_REQUIRED),
               M(in.change_log_entry, "netr_ChangeLogEntry").with(F_IN),
               M(in.change_log_entry_size, "uint32").with(F_IN),
               M(out.delta_enum_array, "netr_DELTA_ENUM_ARRAY").with(F_OUT),
               M(out.result, "NTSTATUS").with(F_OUT | F_RESULT));
KELTA_OPERATION(netr_DatabaseRedo, "netlogon.netr_DatabaseRedo", 17);
