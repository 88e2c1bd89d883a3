// Every wait of this layer (for the network, a name lookup, or another call's turn)
// goes through wait_in_slices: it never outlasts the deadline, lets the caller's own
// lock go while it blocks, and asks the caller between slices whether to stop.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "codes.h"

namespace kelta::rpc {

using Clock = std::chrono::steady_clock;
constexpr Clock::duration kSlice = std::chrono::milliseconds(100); // the longest gap between checks

// Whoever waits: a program that runs other threads under a lock of its own lets it go
// for each blocking stretch, which touches nothing of the caller's, and takes it back
// after.  `interrupted` is called with the lock held; true means "abandon".
class Caller {
  public:
    virtual void release() = 0;
    virtual void acquire() = 0;
    virtual bool interrupted() = 0;

  protected:
    ~Caller() = default;
};

// One deadline for a whole opening or a whole call, and who waits for it (may be null).
struct Wait {
    Clock::time_point deadline;
    Caller* caller = nullptr;

    static Wait within(double seconds, Caller* caller) {
        auto span = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        return Wait{Clock::now() + span, caller};
    }
    bool passed() const { return Clock::now() >= deadline; }
    bool interrupted() const { return caller && caller->interrupted(); }
};

// Calls `attempt(slice)` until it gives a status: it blocks for at most `slice` and
// returns 0 when done, another status when it failed (saying why in `detail`), or
// nothing to be asked again.  TIMEOUT ("timed out " + what) once the deadline has
// passed, CANCELLED when the caller asks to stop.
template <class Attempt>
uint32_t wait_in_slices(const Wait& w, const char* what, Attempt attempt, std::string& detail) {
    for (;;) {
        Clock::duration left = w.deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            detail = std::string("timed out ") + what;
            return TIMEOUT;
        }
        // Not a scope guard: taking the lock back may end the thread by unwinding (the
        // interpreter does so to threads still running at its exit), which a destructor,
        // being noexcept, would turn into an abort.
        if (w.caller)
            w.caller->release();
        std::optional<uint32_t> done = attempt(std::min(left, kSlice));
        if (w.caller)
            w.caller->acquire();
        if (done)
            return *done;
        if (w.interrupted()) {
            detail = std::string("interrupted ") + what;
            return CANCELLED;
        }
    }
}

} // namespace kelta::rpc
