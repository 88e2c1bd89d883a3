// A TCP stream that never blocks past a deadline and waits as wait.h says.  The
// file descriptor is owned: closed on destruction, on close(), and when the
// object is moved over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "wait.h"

namespace kelta::rpc {

// Each operation returns 0 or a status code of codes.h, and on failure says in
// `detail` what went wrong.
class Socket {
  public:
    Socket() = default;
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    // Resolves `host` and tries each of its addresses until one accepts, all
    // within the one deadline.
    static uint32_t connect(const std::string& host, int port, const Wait& wait, Socket& out,
                            std::string& detail);

    uint32_t send_all(const uint8_t* data, size_t len, const Wait& wait, std::string& detail);
    uint32_t recv_exact(uint8_t* data, size_t len, const Wait& wait, std::string& detail);

    bool is_open() const { return fd_ >= 0; }
    void close();

  private:
    explicit Socket(int fd) : fd_(fd) {}
    uint32_t wait_for(short events, const char* what, const Wait& wait, std::string& detail);

    int fd_ = -1;
};

} // namespace kelta::rpc
