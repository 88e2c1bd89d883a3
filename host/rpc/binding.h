// Binding strings and interface identifiers for calls over TCP.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelta::rpc {

// An interface or transfer syntax: a GUID and a 32-bit version (major in the
// low half, minor in the high half).  `uuid` holds the 16 bytes exactly as they
// travel: the first three GUID fields little-endian, then the last 8 bytes as
// they are written in the text.
struct SyntaxId {
    uint8_t uuid[16];
    uint32_t version;
};

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".  The texts passed here are
// constants of the program, so a malformed one is a programming error and
// throws std::invalid_argument.
SyntaxId syntax_from_text(const char* guid_text, uint32_t version);

struct Binding {
    std::string host;
    int port = -1;         // -1: ask the endpoint mapper on port 135
    double timeout = 60.0; // seconds, for opening and for each call
};

// Accepts only unauthenticated TCP bindings:
//   ncacn_ip_tcp:HOST
//   ncacn_ip_tcp:HOST[PORT]
//   ncacn_ip_tcp:HOST[PORT,timeout=SECONDS]
//   ncacn_ip_tcp:HOST[timeout=SECONDS]
// HOST is a name, an IPv4 address or an IPv6 address written bare, with its
// zone after a '%' (the first '[' always opens the options).  On failure returns
// false, leaves `out` untouched and puts into `error` where and what was wrong
// and the accepted forms; it quotes nothing of `text` but the names it knows
// (another transport's, "timeout"), since a secret may stand anywhere in it.  `text` may
// hold any bytes, NULs and bytes of no character included: only ASCII has a place in a
// binding string, so any other byte is refused by its place like any other fault.
bool parse_binding(std::string_view text, Binding& out, std::string& error);

} // namespace kelta::rpc
