// Packets of connection-oriented calls: building ours, reading the server's.
// We always send little-endian; the server's packets are read in the byte
// order their own header announces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "binding.h"

namespace kelta::rpc {

enum PacketType : uint8_t {
    kRequest = 0,
    kResponse = 2,
    kFault = 3,
    kBind = 11,
    kBindAck = 12,
    kBindNak = 13,
};
constexpr uint8_t kFirstFragment = 1, kLastFragment = 2;
constexpr size_t kHeaderSize = 16;      // common to every packet
constexpr size_t kCallHeaderSize = 24;  // request, response and fault
constexpr uint16_t kMaxFragment = 5840; // largest fragment we send and take

const SyntaxId& ndr_syntax(); // the transfer syntax of every call

// Bounds-checked reading of numbers in a given byte order.  Every read fails
// (returns false) rather than run past the end.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size, bool big_endian) : data_(data), size_(size), big_(big_endian) {}
    bool u8(uint8_t& v) {
        const uint8_t* at;
        if (!bytes(1, at))
            return false;
        v = *at;
        return true;
    }
    bool u16(uint16_t& v) {
        const uint8_t* at;
        if (!bytes(2, at))
            return false;
        v = big_ ? uint16_t(at[0] << 8 | at[1]) : uint16_t(at[1] << 8 | at[0]);
        return true;
    }
    bool u32(uint32_t& v) {
        uint16_t a, b;
        if (!u16(a) || !u16(b))
            return false;
        v = big_ ? uint32_t(a) << 16 | b : uint32_t(b) << 16 | a;
        return true;
    }
    bool bytes(size_t n, const uint8_t*& at) {
        if (n > left())
            return false;
        at = data_ + pos_;
        pos_ += n;
        return true;
    }
    bool skip(size_t n) {
        const uint8_t* at;
        return bytes(n, at);
    }
    // A syntax whose GUID numbers are in the reader's order, stored as we send it.
    bool syntax(SyntaxId& s);
    bool align(size_t a) { return skip((a - pos_ % a) % a); } // from the start of `data`
    size_t pos() const { return pos_; }
    size_t left() const { return size_ - pos_; }

  private:
    const uint8_t* data_;
    size_t size_, pos_ = 0;
    bool big_;
};

void put16(std::vector<uint8_t>& out, uint16_t v); // little-endian
void put32(std::vector<uint8_t>& out, uint32_t v);
void put_syntax(std::vector<uint8_t>& out, const SyntaxId& s);

struct Header {
    uint8_t type = 0, flags = 0;
    bool big_endian = false;
    uint16_t length = 0; // of the whole packet, header included
    uint32_t call_id = 0;
};

// Reads the 16 header bytes.  Refuses another protocol version, a length too
// short for the header or above kMaxFragment, and any authentication trailer
// (we never ask for one).
bool parse_header(const uint8_t* p, Header& h, std::string& error);

std::vector<uint8_t> bind_packet(uint32_t call_id, const SyntaxId& iface);

// One request fragment into `out`, replacing what it held (so that one buffer serves
// every call); `alloc_hint` is the stub bytes from this one to the end, and `len` at
// most kMaxFragment - kCallHeaderSize.
void request_packet(std::vector<uint8_t>& out, uint32_t call_id, uint16_t opnum, uint8_t flags,
                    uint32_t alloc_hint, const uint8_t* stub, size_t len);

struct BindAck {
    uint16_t max_send = 0, max_recv = 0; // the server's largest fragments
    uint16_t result = 0, reason = 0;     // of the first (our only) context
    SyntaxId transfer{};
};
// `p` and `len` cover the whole bind ack packet, header included.
bool parse_bind_ack(const uint8_t* p, size_t len, bool big_endian, BindAck& ack, std::string& error);

// One fragment of the answer to a call, its headers checked.
struct AnswerFragment {
    bool fault = false;
    uint32_t code = 0;             // of a fault
    const uint8_t* stub = nullptr; // of a response: its NDR bytes, inside the packet
    size_t stub_len = 0;
};
// `p` and `len` cover a whole packet whose header parse_header read into `h`.
// Refuses what cannot answer call `call_id`: another call id or packet type, a
// packet shorter than its headers, a first fragment out of place (`first`: no
// fragment of this answer came before), a byte order other than that of the
// fragments before (`big_endian`), another context, a fault without a code.
bool parse_answer_fragment(const uint8_t* p, size_t len, const Header& h, uint32_t call_id, bool first,
                           bool big_endian, AnswerFragment& f, std::string& error);

} // namespace kelta::rpc
