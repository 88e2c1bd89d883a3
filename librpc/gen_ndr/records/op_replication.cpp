#include "librpc/gen_ndr/records/op_replication.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_DatabaseDeltas_rows =
    KELTA_ROWS(netr_DatabaseDeltas, M(in.logon_server).with(F_REQUIRED), M(in.computername).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
               M(out.return_authenticator).with(F_REQUIRED), M(in.database_id, "netr_SamDatabaseID"),
               M(in.sequence_num, "udlong"), M(out.sequence_num, "udlong"), M(out.delta_enum_array),
               M(in.preferredmaximumlength, "uint32"), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_DatabaseDeltas, "netlogon.netr_DatabaseDeltas");

static constexpr auto netr_DatabaseSync_rows =
    KELTA_ROWS(netr_DatabaseSync, M(in.logon_server).with(F_REQUIRED), M(in.computername).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
               M(out.return_authenticator).with(F_REQUIRED), M(in.database_id, "netr_SamDatabaseID"),
               M(in.sync_context, "uint32"), M(out.sync_context, "uint32"), M(out.delta_enum_array),
               M(in.preferredmaximumlength, "uint32"), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_DatabaseSync, "netlogon.netr_DatabaseSync");

static constexpr auto netr_AccountDeltas_rows = KELTA_ROWS(
    netr_AccountDeltas, M(in.logon_server), M(in.computername).with(F_REQUIRED), M(in.credential),
    M(in.return_authenticator).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED), M(in.uas),
    M(in.count, "uint32"), M(in.level, "uint32"), M(in.buffersize, "uint32"), M(out.buffer).with(F_REQUIRED),
    M(out.count_returned, "uint32"), M(out.total_entries, "uint32"), M(out.recordid).with(F_REQUIRED),
    M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_AccountDeltas, "netlogon.netr_AccountDeltas");

static constexpr auto netr_AccountSync_rows = KELTA_ROWS(
    netr_AccountSync, M(in.logon_server), M(in.computername).with(F_REQUIRED), M(in.credential),
    M(in.return_authenticator).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
    M(in.reference, "uint32"), M(in.level, "uint32"), M(in.buffersize, "uint32"),
    M(out.buffer).with(F_REQUIRED), M(out.count_returned, "uint32"), M(out.total_entries, "uint32"),
    M(out.next_reference, "uint32"), M(in.recordid).with(F_REQUIRED), M(out.recordid).with(F_REQUIRED),
    M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_AccountSync, "netlogon.netr_AccountSync");

static constexpr auto netr_DatabaseSync2_rows =
    KELTA_ROWS(netr_DatabaseSync2, M(in.logon_server).with(F_REQUIRED), M(in.computername).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
               M(out.return_authenticator).with(F_REQUIRED), M(in.database_id, "netr_SamDatabaseID"),
               M(in.restart_state, "SyncStateEnum"), M(in.sync_context, "uint32"),
               M(out.sync_context, "uint32"), M(out.delta_enum_array), M(in.preferredmaximumlength, "uint32"),
               M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_DatabaseSync2, "netlogon.netr_DatabaseSync2");

static constexpr auto netr_DatabaseRedo_rows = KELTA_ROWS(
    netr_DatabaseRedo, M(in.logon_server).with(F_REQUIRED), M(in.computername).with(F_REQUIRED),
    M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
    M(out.return_authenticator).with(F_REQUIRED), M(in.change_log_entry),
    M(in.change_log_entry_size, "uint32"), M(out.delta_enum_array), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_DatabaseRedo, "netlogon.netr_DatabaseRedo");
