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

// The lookups that their callers gave up on and whose threads still run.
std::atomic<int> abandoned_lookups{0};

// Shared by the waiting caller and the lookup's thread; the last to let go frees it,
// and with it the addresses that no one took.  `abandoned` is counted in
// abandoned_lookups from the caller's giving up to the thread's end; both change it
// under `mutex`, so each abandoned lookup is counted once and given back once.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    int rc = 0;
    addrinfo* found = nullptr;
    ~Lookup() {
        if (found)
            ::freeaddrinfo(found);
    }
};

uint32_t unknown(const std::string& host, int rc, std::string& detail) {
    detail = "cannot resolve '" + host + "': " + ::gai_strerror(rc);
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
        return unknown(host, rc, detail);

    if (abandoned_lookups.load() >= kMaxAbandonedLookups) {
        detail = "timed out resolving '" + host + "' at once: " + std::to_string(kMaxAbandonedLookups) +
                 " lookups abandoned earlier are still unanswered";
        return TIMEOUT;
    }
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host, service] {
            const addrinfo named = hints_for(0);
            addrinfo* list = nullptr;
            int result = ::getaddrinfo(host.c_str(), service.c_str(), &named, &list);
            std::lock_guard<std::mutex> hold(lookup->mutex);
            lookup->rc = result;
            lookup->found = list;
            lookup->done = true;
            if (lookup->abandoned)
                abandoned_lookups--;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        detail = std::string("cannot start the lookup of '") + host + "': " + e.what();
        return NO_RESOURCES;
    }
    auto attempt = [&lookup](Clock::duration slice) -> std::optional<uint32_t> {
        std::unique_lock<std::mutex> hold(lookup->mutex);
        if (lookup->finished.wait_for(hold, slice, [&lookup] { return lookup->done; }))
            return 0;
        return std::nullopt;
    };
    const std::string what = "resolving '" + host + "'";
    const uint32_t status = wait_in_slices(wait, what.c_str(), attempt, detail);
    std::lock_guard<std::mutex> hold(lookup->mutex);
    if (status != 0) {
        if (!lookup->done) {
            lookup->abandoned = true;
            abandoned_lookups++;
        }
        return status;
    }
    if (lookup->rc != 0)
        return unknown(host, lookup->rc, detail);
    out.reset(lookup->found);
    lookup->found = nullptr;
    return 0;
}

} // namespace kelta::rpc
