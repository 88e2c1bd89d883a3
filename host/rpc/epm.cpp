#include "epm.h"

#include <cstdio>

#include "connection.h"
#include "packet.h"

namespace kelta::rpc {
namespace {

constexpr uint32_t kTowersWanted = 4;
constexpr uint8_t kUuidFloor = 0x0D, kConnectionFloor = 0x0B, kTcpFloor = 0x07, kIpFloor = 0x09;

// Tower bytes are little-endian whatever the answer's byte order, except the
// port and the address, which are in network order.
std::vector<uint8_t> tower(const SyntaxId& iface) {
    std::vector<uint8_t> t;
    put16(t, 5); // floors
    for (const SyntaxId* s : {&iface, &ndr_syntax()}) {
        put16(t, 19);
        t.push_back(kUuidFloor);
        t.insert(t.end(), s->uuid, s->uuid + 16);
        put16(t, uint16_t(s->version)); // major
        put16(t, 2);
        put16(t, uint16_t(s->version >> 16)); // minor
    }
    struct Floor {
        uint8_t protocol;
        uint16_t right_len;
    };
    for (Floor f : {Floor{kConnectionFloor, 2}, Floor{kTcpFloor, 2}, Floor{kIpFloor, 4}}) {
        put16(t, 1);
        t.push_back(f.protocol);
        put16(t, f.right_len);
        t.insert(t.end(), f.right_len, 0); // any port, any address
    }
    return t;
}

// A tower that cannot be read simply offers no port.
bool tower_port(const uint8_t* t, size_t len, uint16_t& port) {
    Reader r(t, len, false);
    uint16_t floors;
    if (!r.u16(floors))
        return false;
    for (uint16_t i = 0; i < floors; ++i) {
        uint16_t left_len, right_len;
        const uint8_t *left, *right;
        if (!r.u16(left_len) || !r.bytes(left_len, left) || !r.u16(right_len) || !r.bytes(right_len, right))
            return false;
        if (left_len == 1 && left[0] == kTcpFloor && right_len == 2) {
            port = uint16_t(right[0] << 8 | right[1]);
            return port != 0;
        }
    }
    return false;
}

uint32_t fail(uint32_t status, const std::string& what, std::string& detail) {
    detail = "endpoint mapper: " + what;
    return status;
}

} // namespace

const SyntaxId& mapper_syntax() {
    static const SyntaxId mapper = syntax_from_text("e1af8308-5d1f-11c9-91a4-08002b14a0fa", 3);
    return mapper;
}

std::vector<uint8_t> map_request(const SyntaxId& iface) {
    std::vector<uint8_t> t = tower(iface), s;
    put32(s, 0x20000); // object: pointer to the nil GUID
    s.insert(s.end(), 16, 0);
    put32(s, 0x20004); // pointer to the tower
    put32(s, uint32_t(t.size()));
    put32(s, uint32_t(t.size()));
    s.insert(s.end(), t.begin(), t.end());
    s.resize((s.size() + 3) / 4 * 4, 0);
    s.insert(s.end(), 20, 0); // no lookup handle yet
    put32(s, kTowersWanted);
    return s;
}

uint32_t map_port(const uint8_t* stub, size_t len, bool big_endian, uint16_t& port, std::string& detail) {
    Reader r(stub, len, big_endian);
    uint32_t count, maximum, offset, actual;
    if (!r.skip(20) || !r.u32(count) || !r.u32(maximum) || !r.u32(offset) || !r.u32(actual))
        return fail(BAD_RESPONSE, "answer too short", detail);
    // Check the count against the bytes before reserving anything for it.
    if (offset != 0 || actual != count || actual > maximum || actual > r.left() / 4)
        return fail(BAD_RESPONSE, "inconsistent tower count", detail);
    std::vector<uint32_t> pointers(actual);
    for (uint32_t& p : pointers)
        r.u32(p);
    bool found = false;
    for (uint32_t p : pointers) {
        if (p == 0)
            continue;
        uint32_t size, length;
        const uint8_t* bytes;
        if (!r.align(4) || !r.u32(size) || !r.u32(length) || size != length || !r.bytes(length, bytes))
            return fail(BAD_RESPONSE, "truncated or inconsistent tower", detail);
        found = found || tower_port(bytes, length, port);
    }
    uint32_t status;
    if (!r.align(4) || !r.u32(status))
        return fail(BAD_RESPONSE, "answer without a status", detail);
    if (status != 0 || !found) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", status);
        return fail(NOT_REGISTERED, std::string("no TCP port for the interface (status ") + code + ")",
                    detail);
    }
    return 0;
}

} // namespace kelta::rpc
