// The client stub: one call of an operation over a connection. Packs the record's input
// part, carries it, and unpacks the answer into the record's output part.
#pragma once

#include "host/ndr/ndr.h"
#include "host/rpc/connection.h"
#include "host/rpc/turn.h"

// What the caller that holds the turn says of its call, and what the stub says back.
struct dcerpc_call_state {
    kelta::rpc::Wait wait;       // the whole call's deadline, and who waits
    std::string detail;          // on failure: why (the caller puts where before it)
    std::vector<uint8_t> answer; // the answer's NDR bytes; its buffer serves the next call
};

struct dcerpc_binding_handle {
    std::unique_ptr<kelta::rpc::Connection> connection;
    kelta::rpc::Turn turn;
    dcerpc_call_state call; // belongs to the holder of the turn
};

// NTSTATUS of the exchange itself (0: the output part is filled). The caller holds the
// turn, has set `h->call.wait`, and holds its own lock: the stub lets it go only while
// the connection waits on the network, never while it touches the record.
uint32_t dcerpc_binding_handle_call(dcerpc_binding_handle* h, const kelta::Type* op, void* r);
