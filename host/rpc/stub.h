// The client stub: one call of an operation over a connection. Packs the record's input
// part, carries it, and unpacks the answer into the record's output part.
#pragma once

#include "host/ndr/ndr.h"
#include "host/rpc/connection.h"

struct dcerpc_binding_handle {
    std::unique_ptr<kelta::rpc::Connection> connection;
};

// NTSTATUS of the exchange itself (0: the output part is filled).
uint32_t dcerpc_binding_handle_call(dcerpc_binding_handle* h, const kelta::Type* op, void* r,
                                    std::string& detail);
