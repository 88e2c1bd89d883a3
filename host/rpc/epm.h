// The endpoint mapper's "map" operation, reduced to what we need: the TCP port
// on which a server offers an interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "binding.h"

namespace kelta::rpc {

constexpr int kMapperPort = 135;
constexpr uint16_t kMapOperation = 3;

const SyntaxId& mapper_syntax();

// NDR bytes (little-endian) asking for towers of `iface` over TCP with NDR.
std::vector<uint8_t> map_request(const SyntaxId& iface);

// Reads the answer in its byte order.  Returns 0 and the port of the first
// tower with a TCP floor, NOT_REGISTERED when the status is not 0 or no tower
// names a port, BAD_RESPONSE when the answer's own counts do not hold.
// `detail` is a complete message on failure.
uint32_t map_port(const uint8_t* stub, size_t len, bool big_endian, uint16_t& port, std::string& detail);

} // namespace kelta::rpc
