#include "connection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "epm.h"

namespace kelta::rpc {
namespace {

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

} // namespace

uint32_t fault_status(uint32_t fault_code) {
    switch (fault_code) {
    case 0x1C010002:
        return NO_SUCH_OPERATION;
    case 0x1C010003:
        return UNKNOWN_INTERFACE;
    case 5:
        return ACCESS_DENIED;
    case 0x6F7:
        return BAD_STUB_DATA;
    default:
        return CALL_FAILED;
    }
}

uint32_t failed_at(const std::string& host, int port, uint32_t status, std::string& detail) {
    detail = host + " port " + std::to_string(port) + ": " + detail;
    return status;
}

uint32_t Connection::open(const Binding& binding, const SyntaxId& iface, const Wait& wait,
                          std::unique_ptr<Connection>& out, std::string& detail) {
    int port = binding.port;
    if (port < 0) {
        uint16_t found = 0;
        if (uint32_t s = ask_mapper(binding, iface, wait, found, detail))
            return failed_at(binding.host, kMapperPort, s, detail);
        port = found;
    }
    if (uint32_t s = connect_bound(binding, port, iface, wait, out, detail))
        return failed_at(binding.host, port, s, detail);
    return 0;
}

uint32_t Connection::ask_mapper(const Binding& binding, const SyntaxId& iface, const Wait& wait,
                                uint16_t& port, std::string& detail) {
    std::unique_ptr<Connection> mapper;
    if (uint32_t s = connect_bound(binding, kMapperPort, mapper_syntax(), wait, mapper, detail))
        return s;
    std::vector<uint8_t> request = map_request(iface), answer;
    bool big_endian = false;
    if (uint32_t s =
            mapper->exchange(kMapOperation, request.data(), request.size(), wait, answer, big_endian, detail))
        return s;
    return map_port(answer.data(), answer.size(), big_endian, port, detail);
}

uint32_t Connection::connect_bound(const Binding& binding, int port, const SyntaxId& iface, const Wait& wait,
                                   std::unique_ptr<Connection>& out, std::string& detail) {
    std::unique_ptr<Connection> c(new Connection(binding, port));
    if (uint32_t s = Socket::connect(binding.host, port, wait, c->socket_, detail))
        return s;
    if (uint32_t s = c->bind(iface, wait, detail))
        return s;
    out = std::move(c);
    return 0;
}

uint32_t Connection::broken(uint32_t status, const std::string& what, std::string& detail) {
    socket_.close();
    detail = what;
    return status;
}

static_assert(kMaxFragment <= Socket::kBuffered, "the socket's buffer holds any packet");

uint32_t Connection::read_packet(const Wait& wait, Header& h, const uint8_t*& packet, std::string& detail) {
    if (uint32_t s = socket_.peek(kHeaderSize, wait, packet, detail))
        return broken(s, detail, detail);
    std::string error;
    if (!parse_header(packet, h, error))
        return broken(BAD_RESPONSE, error, detail);
    if (uint32_t s = socket_.peek(h.length, wait, packet, detail))
        return broken(s, detail, detail);
    socket_.consume(h.length);
    return 0;
}

uint32_t Connection::bind(const SyntaxId& iface, const Wait& wait, std::string& detail) {
    uint32_t call_id = next_call_id_++;
    std::vector<uint8_t> request = bind_packet(call_id, iface);
    if (uint32_t s = socket_.send_all(request.data(), request.size(), wait, detail))
        return broken(s, detail, detail);
    Header h;
    const uint8_t* p;
    if (uint32_t s = read_packet(wait, h, p, detail))
        return s;
    if (h.call_id != call_id)
        return broken(BAD_RESPONSE, "bind answer for call " + std::to_string(h.call_id), detail);
    if (h.type == kBindNak) {
        uint16_t reason = 0;
        Reader(p + kHeaderSize, h.length - kHeaderSize, h.big_endian).u16(reason);
        return broken(BIND_REFUSED, "the server refused the bind, reason " + std::to_string(reason), detail);
    }
    if (h.type != kBindAck)
        return broken(BAD_RESPONSE, "packet type " + std::to_string(h.type) + " answering a bind", detail);
    BindAck ack;
    std::string error;
    if (!parse_bind_ack(p, h.length, h.big_endian, ack, error))
        return broken(BAD_RESPONSE, error, detail);
    if (ack.result != 0)
        return broken(BIND_REFUSED,
                      "the server did not accept the interface (result " + std::to_string(ack.result) +
                          ", reason " + std::to_string(ack.reason) + ")",
                      detail);
    const SyntaxId& ndr = ndr_syntax();
    if (std::memcmp(ack.transfer.uuid, ndr.uuid, 16) != 0 || ack.transfer.version != ndr.version)
        return broken(BAD_RESPONSE, "the server accepted a transfer syntax we did not offer", detail);
    // Every fragment but the last must carry a non-zero multiple of 8 bytes.
    if (ack.max_recv < kCallHeaderSize + 8)
        return broken(BAD_RESPONSE,
                      "the server takes fragments of only " + std::to_string(ack.max_recv) + " bytes",
                      detail);
    max_send_ = std::min(kMaxFragment, ack.max_recv);
    return 0;
}

uint32_t Connection::call(uint16_t opnum, const uint8_t* stub, size_t len, const Wait& wait,
                          std::vector<uint8_t>& response, bool& big_endian, std::string& detail) {
    response.clear();
    if (!socket_.is_open()) {
        detail = "the connection was closed before";
        return DISCONNECTED;
    }
    if (wait.passed()) {
        detail = "timed out before the request was sent";
        return TIMEOUT;
    }
    uint32_t s = exchange(opnum, stub, len, wait, response, big_endian, detail);
    if (s != 0)
        response.clear();
    return s;
}

uint32_t Connection::exchange(uint16_t opnum, const uint8_t* stub, size_t len, const Wait& wait,
                              std::vector<uint8_t>& response, bool& big_endian, std::string& detail) {
    uint32_t call_id = next_call_id_++;
    const size_t per_fragment = (max_send_ - kCallHeaderSize) / 8 * 8;
    size_t sent = 0;
    do {
        size_t n = std::min(per_fragment, len - sent);
        uint8_t flags = (sent == 0 ? kFirstFragment : 0) | (sent + n == len ? kLastFragment : 0);
        uint32_t hint = uint32_t(std::min<size_t>(len - sent, UINT32_MAX));
        request_packet(outbox_, call_id, opnum, flags, hint, stub + sent, n);
        if (uint32_t s = socket_.send_all(outbox_.data(), outbox_.size(), wait, detail))
            return broken(s, detail, detail);
        sent += n;
    } while (sent < len);

    response.clear();
    big_endian = false; // read before the first fragment sets it
    for (bool first = true;; first = false) {
        Header h;
        const uint8_t* p;
        if (uint32_t s = read_packet(wait, h, p, detail))
            return s;
        AnswerFragment f;
        std::string error;
        if (!parse_answer_fragment(p, h.length, h, call_id, first, big_endian, f, error))
            return broken(BAD_RESPONSE, error, detail);
        big_endian = h.big_endian;
        if (f.fault) {
            // More fragments of this fault would be left unread: the stream is lost.
            if (!(h.flags & kLastFragment))
                socket_.close();
            uint32_t s = fault_status(f.code);
            detail = "the server answered with fault " + hex(f.code);
            return s;
        }
        if (f.stub_len > kMaxAnswer - response.size())
            return broken(TOO_LARGE, "answer above " + std::to_string(kMaxAnswer >> 20) + " MiB", detail);
        response.insert(response.end(), f.stub, f.stub + f.stub_len);
        if (h.flags & kLastFragment)
            return 0;
    }
}

} // namespace kelta::rpc
