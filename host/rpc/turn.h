// One call at a time on a connection: a thread holds the connection's turn for the
// whole of its call, packing and unpacking included, so that calls from several
// threads take turns and none reads another's answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "wait.h"

namespace kelta::rpc {

class Turn {
  public:
    // 0 once this thread holds the turn.  NESTED at once when it holds it already (a
    // signal handler or a finaliser calling during a call): waiting would never end,
    // and going ahead would read the outer call's answer.  Else waits for the holder
    // to give it back: TIMEOUT or CANCELLED as wait_in_slices says.
    uint32_t take(const Wait& wait, std::string& detail);
    void give();

  private:
    std::timed_mutex mutex_;
    std::atomic<std::thread::id> holder_{};
};

// Holds a taken turn until the end of its scope.
class Holding {
  public:
    explicit Holding(Turn& turn) : turn_(turn) {}
    ~Holding() { turn_.give(); }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

  private:
    Turn& turn_;
};

} // namespace kelta::rpc
