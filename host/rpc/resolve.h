// Name lookup within a deadline.  The system's resolver takes no deadline, so a name
// is looked up on a thread of its own, which the wait may abandon: the lookup then runs
// to its own end and frees what it found.  A resolver that never answers would so leave
// a thread for every abandoned lookup; at most kMaxUnansweredLookups run at once, and once
// all of them are abandoned a new name fails at once with TIMEOUT instead.  An address
// written as numbers needs no lookup and no thread.
#pragma once

#include <netdb.h>

#include <memory>
#include <string>

#include "wait.h"

namespace kelta::rpc {

using Addresses = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// Places for lookups, however many callers start one together: a lookup holds one from
// before its thread starts until its caller has taken the answer or, if the caller gave up
// first (at its deadline or on a request to stop), until the thread ends.  A caller that
// finds every place held waits, within its deadline, for one to be given back, unless every
// place is held by a lookup given up on: then the resolver is evidently hung.
constexpr int kMaxUnansweredLookups = 16;

// TCP addresses of `host` at `port`: 0 and the list, or UNKNOWN_HOST, TIMEOUT (also at
// once, while every place is held by a lookup given up on), CANCELLED or NO_RESOURCES (no
// thread could be started) with what went wrong in `detail`.
uint32_t resolve(const std::string& host, int port, const Wait& wait, Addresses& out, std::string& detail);

} // namespace kelta::rpc
