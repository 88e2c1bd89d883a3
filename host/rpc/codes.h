// What this layer returns: NTSTATUS values, 0 for success.  Their texts are the
// status table's (host/status): a failure says where and why in a detail of its own.
#pragma once

#include <cstdint>

namespace kelta::rpc {

enum Status : uint32_t {
    SUCCESS = 0,
    REFUSED = 0xC0000236,          // connection refused
    UNKNOWN_HOST = 0xC00000CC,     // the name does not resolve
    HOST_UNREACHABLE = 0xC000023D, // no route to the host
    TIMEOUT = 0xC00000B5,          // the deadline passed
    DISCONNECTED = 0xC000020C,     // hang-up, or the connection was closed before
    BAD_RESPONSE = 0xC00000C3,     // a packet we cannot accept
    NO_RESOURCES = 0xC000009A,     // no thread for a name lookup
    TOO_LARGE = NO_RESOURCES,      // answer above kMaxAnswer
    NO_MEMORY = 0xC0000017,        // an allocation failed
    BIND_REFUSED = 0xC0000022,     // bind refused, or an ack that does not accept
    CANCELLED = 0xC0000120,        // the caller's interrupt check asked to stop
    NESTED = 0xC0000194,           // a call on a connection in a call on the same thread
    // Codes of fault packets, and of the endpoint mapper:
    ACCESS_DENIED = BIND_REFUSED,   // fault 5
    NO_SUCH_OPERATION = 0xC002002E, // fault 0x1C010002
    UNKNOWN_INTERFACE = 0xC0020012, // fault 0x1C010003
    BAD_STUB_DATA = 0xC003000C,     // fault 0x6F7
    CALL_FAILED = 0xC002001B,       // any other fault, even one with code 0
    NOT_REGISTERED = 0xC0020036,    // the endpoint mapper knows no TCP port
};

} // namespace kelta::rpc
