// One unauthenticated connection-oriented association over TCP, bound to one
// interface, carrying one call at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binding.h"
#include "packet.h"
#include "socket.h"

namespace kelta::rpc {

// What this layer returns: NTSTATUS values, 0 for success.
enum Status : uint32_t {
    SUCCESS = 0,
    REFUSED = 0xC0000236,          // connection refused
    UNKNOWN_HOST = 0xC00000CC,     // the name does not resolve
    HOST_UNREACHABLE = 0xC000023D, // no route to the host
    TIMEOUT = 0xC00000B5,          // no answer within the timeout
    DISCONNECTED = 0xC000020C,     // hang-up, or the connection was closed before
    BAD_RESPONSE = 0xC00000C3,     // a packet we cannot accept
    TOO_LARGE = 0xC000009A,        // answer above kMaxAnswer
    BIND_REFUSED = 0xC0000022,     // bind refused, or an ack that does not accept
    CANCELLED = 0xC0000120,        // the caller's interrupt check asked to stop
    // Codes of fault packets, and of the endpoint mapper:
    ACCESS_DENIED = BIND_REFUSED,   // fault 5
    NO_SUCH_OPERATION = 0xC002002E, // fault 0x1C010002
    UNKNOWN_INTERFACE = 0xC0020012, // fault 0x1C010003
    BAD_STUB_DATA = 0xC003000C,     // fault 0x6F7
    CALL_FAILED = 0xC002001B,       // any other fault, even one with code 0
    NOT_REGISTERED = 0xC0020036,    // the endpoint mapper knows no TCP port
};

struct StatusText {
    uint32_t code;
    const char* text;
};
inline constexpr StatusText kStatusTexts[] = {
    {SUCCESS, "success"},
    {REFUSED, "connection refused"},
    {UNKNOWN_HOST, "unknown host"},
    {HOST_UNREACHABLE, "host unreachable"},
    {TIMEOUT, "timed out"},
    {DISCONNECTED, "connection closed"},
    {BAD_RESPONSE, "invalid answer from the server"},
    {TOO_LARGE, "answer too large"},
    {BIND_REFUSED, "access denied"},
    {CANCELLED, "cancelled"},
    {NO_SUCH_OPERATION, "no such operation"},
    {UNKNOWN_INTERFACE, "unknown interface"},
    {BAD_STUB_DATA, "bad NDR data"},
    {CALL_FAILED, "call failed"},
    {NOT_REGISTERED, "interface not registered with the endpoint mapper"},
};
const char* status_text(uint32_t code); // "unknown status" outside the table

uint32_t fault_status(uint32_t fault_code); // never 0: a fault never passes as success

constexpr size_t kMaxAnswer = size_t(64) << 20; // largest reassembled answer

class Connection {
  public:
    // Resolves and connects within the binding's timeout (one deadline for all
    // of opening); with no port, first asks the endpoint mapper on port 135,
    // keeping only the port it names.  Then binds `iface` as context 0.
    static uint32_t open(const Binding& binding, const SyntaxId& iface, Interrupt interrupt, void* ictx,
                         std::unique_ptr<Connection>& out, std::string& detail);

    // One whole call within the binding's timeout.  `response` gets the
    // concatenated NDR bytes of the answer and `big_endian` its byte order.
    // A fault returns its mapped code and keeps the connection.  Anything else
    // that goes wrong closes it, and every later call returns DISCONNECTED
    // without sending: no call is ever sent twice.
    uint32_t call(uint16_t opnum, const uint8_t* stub, size_t len, std::vector<uint8_t>& response,
                  bool& big_endian, std::string& detail);

    bool is_open() const { return socket_.is_open(); }

  private:
    Connection(double timeout, Interrupt interrupt, void* ictx)
        : timeout_(timeout), interrupt_(interrupt), ictx_(ictx) {}

    static uint32_t connect_bound(const Binding& binding, int port, const SyntaxId& iface, const Wait& wait,
                                  std::unique_ptr<Connection>& out, std::string& detail);
    uint32_t bind(const SyntaxId& iface, const Wait& wait, std::string& detail);
    uint32_t exchange(uint16_t opnum, const uint8_t* stub, size_t len, const Wait& wait,
                      std::vector<uint8_t>& response, bool& big_endian, std::string& detail);
    uint32_t read_packet(const Wait& wait, Header& h, std::vector<uint8_t>& packet, std::string& detail);
    uint32_t broken(uint32_t status, const std::string& what, std::string& detail);

    Socket socket_;
    double timeout_;
    Interrupt interrupt_;
    void* ictx_;
    uint32_t next_call_id_ = 1;
    uint16_t max_send_ = kMaxFragment; // settled by the bind ack
};

} // namespace kelta::rpc
