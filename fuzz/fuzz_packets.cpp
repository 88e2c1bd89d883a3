// Packet fuzzer: the input stands for what a server writes on the connection, read the way
// the client reads it (host/rpc), without a socket.
//   byte 0 % 3 == 0   the answer to our bind (call 1): a bind ack or a bind nak
//               1     the fragments answering call 2, reassembled, then read as the endpoint
//                     mapper's answer
//               2     the endpoint mapper's answer alone; bit 2 of byte 0: big-endian
// What is read is checked against a second reading of the same bytes, written from the packet
// layouts alone, and every read must stay inside the bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/rpc/connection.h"
#include "host/rpc/epm.h"
#include "host/rpc/packet.h"

using namespace kelta::rpc;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_packets: %s\n", what);
    std::abort();
}

// The next whole packet of the stream, as Connection::read_packet takes it: false when the
// stream ends first or the header is refused.
bool next_packet(const uint8_t*& data, size_t& size, Header& h, std::vector<uint8_t>& packet) {
    if (size < kHeaderSize)
        return false;
    std::string error;
    if (!parse_header(data, h, error)) {
        if (error.empty())
            fail("a refused header without a reason");
        return false;
    }
    if (h.length < kHeaderSize || h.length > kMaxFragment)
        fail("an accepted header with a length outside 16..kMaxFragment");
    if (h.length > size)
        return false;
    // A fresh allocation of exactly the packet's length, so that reading past it is caught.
    packet = std::vector<uint8_t>(data, data + h.length);
    data += h.length;
    size -= h.length;
    return true;
}

// ---- a second reading of the fields, written from the packet layouts ---------------------------

struct Bytes {
    const uint8_t* p;
    size_t n;
    bool big;
    bool at(size_t off, size_t len) const { return off <= n && len <= n - off; }
    uint16_t u16(size_t off) const {
        return big ? uint16_t(p[off] << 8 | p[off + 1]) : uint16_t(p[off + 1] << 8 | p[off]);
    }
    uint32_t u32(size_t off) const {
        return big ? uint32_t(u16(off)) << 16 | u16(off + 2) : uint32_t(u16(off + 2)) << 16 | u16(off);
    }
};

// The bind ack's fields: false when the packet is too short for them.
bool expected_bind_ack(const Bytes& b, BindAck& ack) {
    if (!b.at(16, 10))
        return false;
    ack.max_send = b.u16(16);
    ack.max_recv = b.u16(18);
    size_t address = b.u16(24);
    size_t at = 26 + address;
    at = (at + 3) / 4 * 4; // padding to 4 from the start of the packet
    if (!b.at(at, 4 + 4 + 20) || b.p[at] < 1)
        return false;
    ack.result = b.u16(at + 4);
    ack.reason = b.u16(at + 6);
    at += 8;
    uint32_t first = b.u32(at);
    uint16_t second = b.u16(at + 4), third = b.u16(at + 6);
    const uint8_t wire[8] = {uint8_t(first),       uint8_t(first >> 8), uint8_t(first >> 16),
                             uint8_t(first >> 24), uint8_t(second),     uint8_t(second >> 8),
                             uint8_t(third),       uint8_t(third >> 8)};
    std::memcpy(ack.transfer.uuid, wire, 8);
    std::memcpy(ack.transfer.uuid + 8, b.p + at + 8, 8);
    ack.transfer.version = b.u32(at + 16);
    return true;
}

void bind_answer(const uint8_t* data, size_t size) {
    Header h;
    std::vector<uint8_t> p;
    if (!next_packet(data, size, h, p) || h.call_id != 1)
        return;
    if (h.type == kBindNak) {
        uint16_t reason = 0;
        Reader(p.data() + kHeaderSize, p.size() - kHeaderSize, h.big_endian).u16(reason);
        return;
    }
    if (h.type != kBindAck)
        return;
    BindAck ack, want;
    std::string error;
    bool ok = parse_bind_ack(p.data(), p.size(), h.big_endian, ack, error);
    if (ok != expected_bind_ack(Bytes{p.data(), p.size(), h.big_endian}, want))
        fail(ok ? "a bind ack accepted without room for its fields" : "a whole bind ack refused");
    if (!ok) {
        if (error.empty())
            fail("a refused bind ack without a reason");
        return;
    }
    if (ack.max_send != want.max_send || ack.max_recv != want.max_recv || ack.result != want.result ||
        ack.reason != want.reason || std::memcmp(ack.transfer.uuid, want.transfer.uuid, 16) != 0 ||
        ack.transfer.version != want.transfer.version)
        fail("a bind ack read into other values than its bytes hold");
}

// The port of a tower: that of its first TCP floor (unaligned, little-endian lengths; the
// port big-endian); 0 when it has none or cannot be read.
uint16_t expected_tower_port(const uint8_t* t, size_t n) {
    Bytes b{t, n, false};
    if (!b.at(0, 2))
        return 0;
    size_t floors = b.u16(0), at = 2;
    for (size_t i = 0; i < floors; i++) {
        if (!b.at(at, 2) || !b.at(at + 2, b.u16(at)))
            return 0;
        size_t left = b.u16(at), l_at = at + 2;
        at = l_at + left;
        if (!b.at(at, 2) || !b.at(at + 2, b.u16(at)))
            return 0;
        size_t right = b.u16(at), r_at = at + 2;
        at = r_at + right;
        if (left == 1 && t[l_at] == 0x07 && right == 2)
            return uint16_t(t[r_at] << 8 | t[r_at + 1]);
    }
    return 0;
}

// The mapper's answer: the handle [20], the tower count, a varying array of pointers, each
// non-null one's tower (size and length [4, 4] aligned to 4, then the bytes), the status.
uint32_t expected_map(const uint8_t* stub, size_t len, bool big_endian, uint16_t& port) {
    Bytes b{stub, len, big_endian};
    if (!b.at(0, 36))
        return BAD_RESPONSE;
    uint32_t count = b.u32(20), maximum = b.u32(24), offset = b.u32(28), actual = b.u32(32);
    if (offset != 0 || actual != count || actual > maximum || actual > (len - 36) / 4)
        return BAD_RESPONSE;
    size_t at = 36 + size_t(actual) * 4;
    bool found = false;
    for (uint32_t i = 0; i < actual; i++) {
        if (b.u32(36 + 4 * size_t(i)) == 0)
            continue;
        at = (at + 3) / 4 * 4;
        if (!b.at(at, 8))
            return BAD_RESPONSE;
        uint32_t size = b.u32(at), length = b.u32(at + 4);
        if (size != length || !b.at(at + 8, length))
            return BAD_RESPONSE;
        if (!found && (port = expected_tower_port(stub + at + 8, length)) != 0)
            found = true;
        at += 8 + size_t(length);
    }
    at = (at + 3) / 4 * 4;
    if (!b.at(at, 4))
        return BAD_RESPONSE;
    return b.u32(at) == 0 && found ? 0 : NOT_REGISTERED;
}

void mapper_answer(const uint8_t* stub, size_t len, bool big_endian) {
    uint16_t port = 0, want_port = 0;
    std::string detail;
    uint32_t s = map_port(stub, len, big_endian, port, detail);
    if (s != expected_map(stub, len, big_endian, want_port))
        fail("the endpoint mapper's answer gave another status than its bytes call for");
    if (s == 0 && port != want_port)
        fail("the endpoint mapper's answer gave another port than its bytes name");
    if (s != 0 && detail.empty())
        fail("a refused endpoint mapper answer without a reason");
}

void call_answer(const uint8_t* data, size_t size) {
    const uint32_t call_id = 2;
    std::vector<uint8_t> response, p;
    bool big_endian = false;
    for (bool first = true;; first = false) {
        Header h;
        if (!next_packet(data, size, h, p))
            return;
        AnswerFragment f;
        std::string error;
        if (!parse_answer_fragment(p.data(), p.size(), h, call_id, first, big_endian, f, error)) {
            if (error.empty())
                fail("a refused fragment without a reason");
            return;
        }
        big_endian = h.big_endian;
        if (f.fault) {
            if (p.size() < kCallHeaderSize + 4 || f.stub || f.stub_len)
                fail("a fault accepted without room for its code, or with NDR bytes");
            (void)fault_status(f.code);
            return;
        }
        if (f.stub < p.data() + kCallHeaderSize || f.stub + f.stub_len != p.data() + p.size())
            fail("a response's NDR bytes are not those after its headers");
        if (f.stub_len > kMaxAnswer - response.size())
            return;
        response.insert(response.end(), f.stub, f.stub + f.stub_len);
        if (h.flags & kLastFragment)
            break;
    }
    mapper_answer(response.data(), response.size(), big_endian);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    uint8_t mode = data[0];
    data++;
    size--;
    switch (mode % 3) {
    case 0:
        bind_answer(data, size);
        break;
    case 1:
        call_answer(data, size);
        break;
    default: {
        // The stub is copied so that a read past its end lands outside any allocation.
        std::vector<uint8_t> stub(data, data + size);
        mapper_answer(stub.data(), stub.size(), (mode & 4) != 0);
        break;
    }
    }
    return 0;
}
