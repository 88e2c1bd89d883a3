// Name lookup within a deadline.  The system's resolver takes no deadline, so a name
// is looked up on a thread of its own, which the wait may abandon: the lookup then runs
// to its own end and frees what it found.  A resolver that never answers would so leave
// a thread for every abandoned lookup; while kMaxAbandonedLookups of them still run, a
// new name fails at once with TIMEOUT instead.  An address written as numbers needs no
// lookup and no thread.
#pragma once

#include <netdb.h>

#include <memory>
#include <string>

#include "wait.h"

namespace kelta::rpc {

using Addresses = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// Lookups abandoned at their deadline (or on a request to stop) whose threads may run
// on; a few waiting callers that give up at once can pass it by one each.
constexpr int kMaxAbandonedLookups = 16;

// TCP addresses of `host` at `port`: 0 and the list, or UNKNOWN_HOST, TIMEOUT (also at
// once, while too many abandoned lookups run), CANCELLED or NO_RESOURCES (no thread could
// be started) with what went wrong in `detail`.
uint32_t resolve(const std::string& host, int port, const Wait& wait, Addresses& out, std::string& detail);

} // namespace kelta::rpc
