// A TCP stream that never blocks past a deadline and waits as wait.h says.  The
// file descriptor is owned: closed on destruction, on close(), and when the
// object is moved over.  What arrives is read into a buffer kept with the stream,
// as much as has arrived at each receive, so that a packet's header and body, and
// whatever follows them, cost one system call.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "wait.h"

namespace kelta::rpc {

// Each operation returns 0 or a status code of codes.h, and on failure says in
// `detail` what went wrong.
class Socket {
  public:
    static constexpr size_t kBuffered = size_t(16) << 10; // the most that peek() can hold

    Socket() = default;
    Socket(Socket&& other) noexcept { *this = std::move(other); }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    // Resolves `host` and tries each of its addresses until one accepts, all
    // within the one deadline.
    static uint32_t connect(const std::string& host, int port, const Wait& wait, Socket& out,
                            std::string& detail);

    uint32_t send_all(const uint8_t* data, size_t len, const Wait& wait, std::string& detail);
    // Sets `at` to the next `n` unread bytes (n at most kBuffered), receiving until
    // they are there.  They stay unread until consume(), and `at` stays valid until
    // the next peek.
    uint32_t peek(size_t n, const Wait& wait, const uint8_t*& at, std::string& detail);
    void consume(size_t n); // at most what the last peek gave

    bool is_open() const { return fd_ >= 0; }
    void close();

  private:
    explicit Socket(int fd) : fd_(fd) {}
    uint32_t wait_writable(const char* what, const Wait& wait, std::string& detail);
    uint32_t receive(const Wait& wait, std::string& detail);
    bool limit_receive(Clock::duration slice, std::string& detail);

    int fd_ = -1;
    std::unique_ptr<uint8_t[]> buffer_;  // kBuffered bytes once the first receive needs them
    size_t start_ = 0, end_ = 0;         // the unread bytes of buffer_
    std::chrono::microseconds limit_{0}; // how long a receive blocks at most; 0 until set
};

} // namespace kelta::rpc
