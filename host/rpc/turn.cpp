#include "turn.h"

namespace kelta::rpc {

uint32_t Turn::take(const Wait& wait, std::string& detail) {
    const std::thread::id me = std::this_thread::get_id();
    if (holder_.load() == me) {
        detail = "the connection is already in a call on this thread";
        return NESTED;
    }
    if (!mutex_.try_lock()) {
        auto attempt = [this](Clock::duration slice) -> std::optional<uint32_t> {
            if (mutex_.try_lock_for(slice))
                return 0;
            return std::nullopt;
        };
        if (uint32_t s = wait_in_slices(wait, "waiting for another call on this connection", attempt, detail))
            return s;
    }
    holder_.store(me);
    return 0;
}

void Turn::give() {
    holder_.store(std::thread::id());
    mutex_.unlock();
}

} // namespace kelta::rpc
