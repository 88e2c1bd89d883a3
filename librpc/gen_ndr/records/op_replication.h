// Operation records of account-database replication. Each holds its inputs and its outputs,
// ending in the status, each part in the order of the parameters, which the rows follow; an
// in-out parameter is in both parts.
#pragma once

#include "librpc/gen_ndr/records/changelog.h"
#include "librpc/gen_ndr/records/deltas.h"
#include "librpc/gen_ndr/records/secure_channel.h"

#define KELTA_MODULE "netlogon"

using kelta::NTSTATUS;
using kelta::PtrCell;

struct netr_DatabaseDeltas {
    struct {
        const char* logon_server;
        const char* computername;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_Authenticator> return_authenticator;
        uint32_t database_id;
        uint64_t* sequence_num;
        uint32_t preferredmaximumlength;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        uint64_t* sequence_num;
        PtrCell<netr_DELTA_ENUM_ARRAY> delta_enum_array;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DatabaseDeltas, 7)

struct netr_DatabaseSync {
    struct {
        const char* logon_server;
        const char* computername;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_Authenticator> return_authenticator;
        uint32_t database_id;
        uint32_t* sync_context;
        uint32_t preferredmaximumlength;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        uint32_t* sync_context;
        PtrCell<netr_DELTA_ENUM_ARRAY> delta_enum_array;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DatabaseSync, 8)

// The credential and the position uas are held by value here, unlike the database
// operations, which pass the credential by reference.
struct netr_AccountDeltas {
    struct {
        const char* logon_server;
        const char* computername;
        netr_Authenticator credential;
        Ptr<netr_Authenticator> return_authenticator;
        netr_UAS_INFO_0 uas;
        uint32_t count;
        uint32_t level;
        uint32_t buffersize;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        Ptr<netr_AccountBuffer> buffer;
        uint32_t* count_returned;
        uint32_t* total_entries;
        Ptr<netr_UAS_INFO_0> recordid;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_AccountDeltas, 9)

struct netr_AccountSync {
    struct {
        const char* logon_server;
        const char* computername;
        netr_Authenticator credential;
        Ptr<netr_Authenticator> return_authenticator;
        uint32_t reference;
        uint32_t level;
        uint32_t buffersize;
        Ptr<netr_UAS_INFO_0> recordid;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        Ptr<netr_AccountBuffer> buffer;
        uint32_t* count_returned;
        uint32_t* total_entries;
        uint32_t* next_reference;
        Ptr<netr_UAS_INFO_0> recordid;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_AccountSync, 10)

struct netr_DatabaseSync2 {
    struct {
        const char* logon_server;
        const char* computername;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_Authenticator> return_authenticator;
        uint32_t database_id;
        enum16 restart_state; // SyncStateEnum
        uint32_t* sync_context;
        uint32_t preferredmaximumlength;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        uint32_t* sync_context;
        PtrCell<netr_DELTA_ENUM_ARRAY> delta_enum_array;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DatabaseSync2, 16)

// change_log_entry goes out as a byte buffer: a word with its length, then the entry's own
// little-endian NDR form, whatever the byte order of the call. change_log_entry_size is the
// caller's number, sent as given and never derived from the entry.
struct netr_DatabaseRedo {
    struct {
        const char* logon_server;
        const char* computername;
        Ptr<netr_Authenticator> credential;
        Ptr<netr_Authenticator> return_authenticator;
        netr_ChangeLogEntry change_log_entry;
        uint32_t change_log_entry_size;
    } in;
    struct {
        Ptr<netr_Authenticator> return_authenticator;
        PtrCell<netr_DELTA_ENUM_ARRAY> delta_enum_array;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_DatabaseRedo, 17)
KELTA_WIRE_FORM(netr_DatabaseRedo)

#undef KELTA_MODULE
