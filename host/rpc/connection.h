// One unauthenticated connection-oriented association over TCP, bound to one
// interface, carrying one call at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binding.h"
#include "codes.h"
#include "packet.h"
#include "socket.h"

namespace kelta::rpc {

uint32_t fault_status(uint32_t fault_code); // never 0: a fault never passes as success

// Every failure of opening a connection, or of a call on one, says where before why: this
// makes `detail` "HOST port PORT: " followed by the why it held, and returns `status`.
uint32_t failed_at(const std::string& host, int port, uint32_t status, std::string& detail);

constexpr size_t kMaxAnswer = size_t(64) << 20; // largest reassembled answer

class Connection {
  public:
    // Resolves and connects within `wait` (one deadline for all of opening,
    // normally the binding's timeout); with no port, first asks the endpoint
    // mapper on port 135, keeping only the port it names.  Then binds `iface` as
    // context 0.  A failure says where, as failed_at() does.
    static uint32_t open(const Binding& binding, const SyntaxId& iface, const Wait& wait,
                         std::unique_ptr<Connection>& out, std::string& detail);

    // One exchange within `wait`, whose deadline the caller set when its call
    // began (normally timeout() from then).  `response` gets the concatenated
    // NDR bytes of the answer and `big_endian` its byte order.  Past the
    // deadline already, returns TIMEOUT without sending and keeps the
    // connection; so does a fault, with its mapped code.  Anything else that
    // goes wrong closes it, and every later call returns DISCONNECTED without
    // sending: no call is ever sent twice.  One caller at a time (see turn.h).
    uint32_t call(uint16_t opnum, const uint8_t* stub, size_t len, const Wait& wait,
                  std::vector<uint8_t>& response, bool& big_endian, std::string& detail);

    bool is_open() const { return socket_.is_open(); }
    double timeout() const { return timeout_; } // seconds the binding gives each call
    // failed_at() with this connection's host and port: for whatever fails in a call.
    uint32_t failed(uint32_t status, std::string& detail) const {
        return failed_at(host_, port_, status, detail);
    }

  private:
    Connection(const Binding& binding, int port)
        : host_(binding.host), port_(port), timeout_(binding.timeout) {}

    // The port that the endpoint mapper on port 135 of the binding's host names for `iface`.
    static uint32_t ask_mapper(const Binding& binding, const SyntaxId& iface, const Wait& wait,
                               uint16_t& port, std::string& detail);
    static uint32_t connect_bound(const Binding& binding, int port, const SyntaxId& iface, const Wait& wait,
                                  std::unique_ptr<Connection>& out, std::string& detail);
    uint32_t bind(const SyntaxId& iface, const Wait& wait, std::string& detail);
    uint32_t exchange(uint16_t opnum, const uint8_t* stub, size_t len, const Wait& wait,
                      std::vector<uint8_t>& response, bool& big_endian, std::string& detail);
    // The next whole packet, its header read into `h`; `packet` points into the socket's
    // buffer and stays valid until the next read.
    uint32_t read_packet(const Wait& wait, Header& h, const uint8_t*& packet, std::string& detail);
    uint32_t broken(uint32_t status, const std::string& what, std::string& detail);

    Socket socket_;
    std::string host_;
    int port_;
    double timeout_;
    uint32_t next_call_id_ = 1;
    uint16_t max_send_ = kMaxFragment; // settled by the bind ack
    std::vector<uint8_t> outbox_;      // the request fragment being sent, kept for the next
};

} // namespace kelta::rpc
