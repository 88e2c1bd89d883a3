#include "resolve.h"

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

// The places for lookups, kMaxUnansweredLookups of them.  A lookup holds one from before
// its thread starts until its caller has taken the answer or, if the caller gave up first,
// until the thread ends; `abandoned` counts the places held by lookups of that second kind.
struct Places {
    std::mutex mutex;
    std::condition_variable changed; // a place was given back, or its caller gave up on it
    int held = 0;
    int abandoned = 0;
};

// Never destroyed: a lookup's thread may give its place back after the program's exit has
// begun.
Places& places() {
    static Places* const all = new Places;
    return *all;
}

// Shared by the waiting caller and the lookup's thread; the last to let go frees it, and
// with it the addresses that no one took, and gives its place back.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool placed = false; // it holds a place
    bool done = false;
    bool abandoned = false; // its caller gave up while the thread still ran
    int rc = 0;
    addrinfo* found = nullptr;
    ~Lookup() {
        if (found)
            ::freeaddrinfo(found);
        if (!placed)
            return;
        Places& p = places();
        {
            std::lock_guard<std::mutex> hold(p.mutex);
            p.held--;
            if (abandoned)
                p.abandoned--;
        }
        p.changed.notify_all();
    }
    // The caller gives up: if the thread still runs, the place it holds counts as abandoned.
    void give_up() {
        std::lock_guard<std::mutex> hold(mutex);
        if (done)
            return;
        abandoned = true;
        Places& p = places();
        {
            std::lock_guard<std::mutex> count(p.mutex);
            p.abandoned++;
        }
        p.changed.notify_all();
    }
};

// Takes a place within the caller's deadline.  While all are held, a caller waits for one
// to be given back, unless every one is held by an abandoned lookup: then the resolver is
// evidently not answering, and the caller fails at once instead.  The place is the
// lookup's as soon as it is taken, so that it is given back however the caller leaves.
uint32_t take_place(Lookup& lookup, const Wait& wait, std::string& detail) {
    Places& p = places();
    auto attempt = [&p, &lookup, &detail](Clock::duration slice) -> std::optional<uint32_t> {
        std::unique_lock<std::mutex> hold(p.mutex);
        auto decided = [&p] {
            return p.held < kMaxUnansweredLookups || p.abandoned == kMaxUnansweredLookups;
        };
        if (!p.changed.wait_for(hold, slice, decided))
            return std::nullopt;
        if (p.held < kMaxUnansweredLookups) {
            p.held++;
            lookup.placed = true;
            return 0;
        }
        detail = "timed out resolving the name at once: the " + std::to_string(kMaxUnansweredLookups) +
                 " lookups under way were all given up on and are still unanswered";
        return TIMEOUT;
    };
    return wait_in_slices(wait, "waiting to resolve the name", attempt, detail);
}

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

    auto lookup = std::make_shared<Lookup>(); // gives its place back as it goes
    if (const uint32_t status = take_place(*lookup, wait, detail))
        return status;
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
    if (const uint32_t status = wait_in_slices(wait, "resolving the name", attempt, detail)) {
        lookup->give_up(); // its place stays held until the thread ends
        return status;
    }
    std::lock_guard<std::mutex> hold(lookup->mutex);
    if (lookup->rc != 0)
        return unknown(lookup->rc, detail);
    out.reset(lookup->found);
    lookup->found = nullptr;
    return 0;
}

} // namespace kelta::rpc
