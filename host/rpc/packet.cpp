#include "packet.h"

#include <cstring>

namespace kelta::rpc {

const SyntaxId& ndr_syntax() {
    static const SyntaxId ndr = syntax_from_text("8a885d04-1ceb-11c9-9fe8-08002b104860", 2);
    return ndr;
}

bool Reader::syntax(SyntaxId& s) {
    uint32_t first;
    uint16_t second, third;
    const uint8_t* rest;
    if (!u32(first) || !u16(second) || !u16(third) || !bytes(8, rest) || !u32(s.version))
        return false;
    std::vector<uint8_t> wire;
    put32(wire, first);
    put16(wire, second);
    put16(wire, third);
    std::memcpy(s.uuid, wire.data(), 8);
    std::memcpy(s.uuid + 8, rest, 8);
    return true;
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}

void put_syntax(std::vector<uint8_t>& out, const SyntaxId& s) {
    out.insert(out.end(), s.uuid, s.uuid + 16);
    put32(out, s.version);
}

namespace {

std::vector<uint8_t> start_packet(PacketType type, uint8_t flags, uint32_t call_id) {
    std::vector<uint8_t> out = {5, 0, type, flags, 0x10, 0, 0, 0};
    put16(out, 0); // length, set by finish()
    put16(out, 0); // no authentication
    put32(out, call_id);
    return out;
}

void store16(uint8_t* at, uint16_t v) { // little-endian, a byte at a time: any alignment
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void store32(uint8_t* at, uint32_t v) {
    store16(at, uint16_t(v));
    store16(at + 2, uint16_t(v >> 16));
}

std::vector<uint8_t> finish(std::vector<uint8_t> p) {
    store16(p.data() + 8, uint16_t(p.size()));
    return p;
}

} // namespace

bool parse_header(const uint8_t* p, Header& h, std::string& error) {
    if (p[0] != 5 || p[1] != 0) {
        error = "not a version 5.0 packet";
        return false;
    }
    h.type = p[2];
    h.flags = p[3];
    h.big_endian = (p[4] >> 4) == 0;
    Reader r(p + 8, 8, h.big_endian);
    uint16_t auth_length;
    r.u16(h.length);
    r.u16(auth_length);
    r.u32(h.call_id);
    if (h.length < kHeaderSize || h.length > kMaxFragment) {
        error = "packet length " + std::to_string(h.length) + " outside 16.." + std::to_string(kMaxFragment);
        return false;
    }
    if (auth_length != 0) {
        error = "unexpected authentication trailer";
        return false;
    }
    return true;
}

std::vector<uint8_t> bind_packet(uint32_t call_id, const SyntaxId& iface) {
    std::vector<uint8_t> p = start_packet(kBind, kFirstFragment | kLastFragment, call_id);
    put16(p, kMaxFragment);
    put16(p, kMaxFragment);
    put32(p, 0);                     // new association group
    p.insert(p.end(), {1, 0, 0, 0}); // one context
    put16(p, 0);                     // context id
    p.insert(p.end(), {1, 0});       // one transfer syntax
    put_syntax(p, iface);
    put_syntax(p, ndr_syntax());
    return finish(std::move(p));
}

void request_packet(std::vector<uint8_t>& out, uint32_t call_id, uint16_t opnum, uint8_t flags,
                    uint32_t alloc_hint, const uint8_t* stub, size_t len) {
    out.resize(kCallHeaderSize + len);
    uint8_t* p = out.data();
    const uint8_t common[8] = {5, 0, kRequest, flags, 0x10, 0, 0, 0}; // version 5.0, little-endian
    std::memcpy(p, common, sizeof common);
    store16(p + 8, uint16_t(out.size()));
    store16(p + 10, 0); // no authentication
    store32(p + 12, call_id);
    store32(p + 16, alloc_hint);
    store16(p + 20, 0); // context id
    store16(p + 22, opnum);
    if (len)
        std::memcpy(p + kCallHeaderSize, stub, len);
}

bool parse_bind_ack(const uint8_t* p, size_t len, bool big_endian, BindAck& ack, std::string& error) {
    Reader r(p, len, big_endian);
    uint32_t group;
    uint16_t address_length;
    uint8_t results;
    bool ok = r.skip(kHeaderSize) && r.u16(ack.max_send) && r.u16(ack.max_recv) && r.u32(group) &&
              r.u16(address_length) && r.skip(address_length) && r.align(4) && r.u8(results) && r.skip(3) &&
              results >= 1 && r.u16(ack.result) && r.u16(ack.reason) && r.syntax(ack.transfer);
    if (!ok) {
        error = "bind answer too short or without a result";
        return false;
    }
    return true;
}

bool parse_answer_fragment(const uint8_t* p, size_t len, const Header& h, uint32_t call_id, bool first,
                           bool big_endian, AnswerFragment& f, std::string& error) {
    f = AnswerFragment{};
    if (h.call_id != call_id) {
        error = "answer for call " + std::to_string(h.call_id) + " while waiting for call " +
                std::to_string(call_id);
        return false;
    }
    if (h.type != kResponse && h.type != kFault) {
        error = "packet type " + std::to_string(h.type) + " answering a call";
        return false;
    }
    if (len < kCallHeaderSize) {
        error = "fragment shorter than its headers";
        return false;
    }
    if (first != bool(h.flags & kFirstFragment)) {
        error = first ? "answer does not start with a first fragment" : "a second first fragment";
        return false;
    }
    if (!first && h.big_endian != big_endian) {
        error = "byte order changed between fragments";
        return false;
    }
    Reader r(p + kHeaderSize, len - kHeaderSize, h.big_endian);
    uint32_t hint = 0; // only a hint: nothing is reserved by it
    uint16_t context = 0;
    r.u32(hint);
    r.u16(context);
    r.skip(2);
    if (context != 0) {
        error = "answer for context " + std::to_string(context);
        return false;
    }
    if (h.type == kFault) {
        if (!r.u32(f.code)) {
            error = "fault without a code";
            return false;
        }
        f.fault = true;
        return true;
    }
    f.stub = p + kCallHeaderSize;
    f.stub_len = len - kCallHeaderSize;
    return true;
}

} // namespace kelta::rpc
