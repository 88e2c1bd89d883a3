#include "librpc/gen_ndr/records/op_replication.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_DatabaseDeltas_rows = KELTA_ROWS(
    netr_DatabaseDeltas, M(in.logon_server).with(F_REQUIRED), M(in.computername).with(F_REQUIRED),
    M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
    M(out.return_authenticator).with(F_REQUIRED), M(in.database_id, "netr_SamDatabaseID"), M(in.sequence_num),
    M(out.sequence_num), M(out.delta_enum_array), M(in.preferredmaximumlength), M(out.result));
KELTA_OPERATION(netr_DatabaseDeltas);

static constexpr auto netr_DatabaseSync_rows = KELTA_ROWS(
    netr_DatabaseSync, M(in.logon_server).with(F_REQUIRED), M(in.computername).with(F_REQUIRED),
    M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
    M(out.return_authenticator).with(F_REQUIRED), M(in.database_id, "netr_SamDatabaseID"), M(in.sync_context),
    M(out.sync_context), M(out.delta_enum_array), M(in.preferredmaximumlength), M(out.result));
KELTA_OPERATION(netr_DatabaseSync);

static constexpr auto netr_AccountDeltas_rows =
    KELTA_ROWS(netr_AccountDeltas, M(in.logon_server), M(in.computername).with(F_REQUIRED), M(in.credential),
               M(in.return_authenticator).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
               M(in.uas), M(in.count), M(in.level), M(in.buffersize), M(out.buffer).with(F_REQUIRED),
               M(out.count_returned), M(out.total_entries), M(out.recordid).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_AccountDeltas);

static constexpr auto netr_AccountSync_rows =
    KELTA_ROWS(netr_AccountSync, M(in.logon_server), M(in.computername).with(F_REQUIRED), M(in.credential),
               M(in.return_authenticator).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
               M(in.reference), M(in.level), M(in.buffersize), M(out.buffer).with(F_REQUIRED),
               M(out.count_returned), M(out.total_entries), M(out.next_reference),
               M(in.recordid).with(F_REQUIRED), M(out.recordid).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_AccountSync);

static constexpr auto netr_DatabaseSync2_rows =
    KELTA_ROWS(netr_DatabaseSync2, M(in.logon_server).with(F_REQUIRED), M(in.computername).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
               M(out.return_authenticator).with(F_REQUIRED), M(in.database_id, "netr_SamDatabaseID"),
               M(in.restart_state, "SyncStateEnum"), M(in.sync_context), M(out.sync_context),
               M(out.delta_enum_array), M(in.preferredmaximumlength), M(out.result));
KELTA_OPERATION(netr_DatabaseSync2);

static constexpr auto netr_DatabaseRedo_rows =
    KELTA_ROWS(netr_DatabaseRedo, M(in.logon_server).with(F_REQUIRED), M(in.computername).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(in.return_authenticator).with(F_REQUIRED),
               M(out.return_authenticator).with(F_REQUIRED), M(in.change_log_entry),
               M(in.change_log_entry_size), M(out.delta_enum_array), M(out.result));
KELTA_OPERATION(netr_DatabaseRedo);
