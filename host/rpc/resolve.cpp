#include "resolve.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace kelta::rpc {
namespace {

addrinfo hints_for(int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | flags;
    return hints;
}

// Lookups whose threads have started (or are about to) and that are not yet over: their
// callers have not taken the answer, or their threads still run.
std::atomic<int> unanswered_lookups{0};

// Counts one lookup more, unless kMaxUnansweredLookups are already counted: the check and
// the count are one step, so that callers who come at once cannot all pass the check.
bool count_lookup() {
    int n = unanswered_lookups.load();
    do {
        if (n >= kMaxUnansweredLookups)
            return false;
    } while (!unanswered_lookups.compare_exchange_weak(n, n + 1));
    return true;
}

// Shared by the waiting caller and the lookup's thread; the last to let go frees it, and
// with it the addresses that no one took.  It is counted in unanswered_lookups while it
// lives: until the caller has taken the answer or given up, and the thread has ended.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int rc = 0;
    addrinfo* found = nullptr;
    ~Lookup() {
        if (found)
            ::freeaddrinfo(found);
        unanswered_lookups--;
    }
};

uint32_t unknown(int rc, std::string& detail) {
    detail = std::string("cannot resolve the name: ") + ::gai_strerror(rc);
    return UNKNOWN_HOST;
}

} // namespace

uint32_t resolve(const std::string& host, int port, const Wait& wait, Addresses& out, std::string& detail) {
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    const addrinfo numeric = hints_for(AI_NUMERICHOST);
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &numeric, &found);
    if (rc == 0) {
        out.reset(found);
        return 0;
    }
    if (rc != EAI_NONAME)
        return unknown(rc, detail);

    if (!count_lookup()) {
        detail = "timed out resolving the name at once: " + std::to_string(kMaxUnansweredLookups) +
                 " lookups are still unanswered";
        return TIMEOUT;
    }
    auto lookup = std::make_shared<Lookup>(); // gives the count back as it goes
    try {
        std::thread([lookup, host, service] {
            const addrinfo named = hints_for(0);
            addrinfo* list = nullptr;
            int result = ::getaddrinfo(host.c_str(), service.c_str(), &named, &list);
            std::lock_guard<std::mutex> hold(lookup->mutex);
            lookup->rc = result;
            lookup->found = list;
            lookup->done = true;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        detail = std::string("cannot start the name's lookup: ") + e.what();
        return NO_RESOURCES;
    }
    auto attempt = [&lookup](Clock::duration slice) -> std::optional<uint32_t> {
        std::unique_lock<std::mutex> hold(lookup->mutex);
        if (lookup->finished.wait_for(hold, slice, [&lookup] { return lookup->done; }))
            return 0;
        return std::nullopt;
    };
    // Given up, the lookup stays counted until its thread ends.
    if (const uint32_t status = wait_in_slices(wait, "resolving the name", attempt, detail))
        return status;
    std::lock_guard<std::mutex> hold(lookup->mutex);
    if (lookup->rc != 0)
        return unknown(lookup->rc, detail);
    out.reset(lookup->found);
    lookup->found = nullptr;
    return 0;
}

} // namespace kelta::rpc
