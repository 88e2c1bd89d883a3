#include "socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "resolve.h"

namespace kelta::rpc {
namespace {

constexpr const char* kSending = "sending to the server";
constexpr const char* kReceiving = "waiting for the server";

} // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void Socket::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Readiness includes error and hang-up: the following send or receive reports those.
uint32_t Socket::wait_for(short events, const char* what, const Wait& w, std::string& detail) {
    auto attempt = [this, events, &detail](Clock::duration slice) -> std::optional<uint32_t> {
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(slice);
        pollfd p{fd_, events, 0};
        int n = ::poll(&p, 1, static_cast<int>(ms.count()));
        if (n > 0)
            return 0;
        if (n < 0 && errno != EINTR) {
            detail = std::string("poll: ") + std::strerror(errno);
            return DISCONNECTED;
        }
        return std::nullopt;
    };
    return wait_in_slices(w, what, attempt, detail);
}

uint32_t Socket::connect(const std::string& host, int port, const Wait& w, Socket& out, std::string& detail) {
    Addresses found(nullptr, ::freeaddrinfo);
    if (uint32_t s = resolve(host, port, w, found, detail))
        return s;
    uint32_t status = REFUSED;
    for (const addrinfo* a = found.get(); a; a = a->ai_next) {
        Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        int err = s.is_open() ? 0 : errno;
        if (s.is_open()) {
            int one = 1; // requests and answers are small: never hold them back
            ::setsockopt(s.fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (::connect(s.fd_, a->ai_addr, a->ai_addrlen) != 0)
                err = errno;
            if (err == EINPROGRESS) {
                // The deadline covers every address: once it passes, stop trying.
                const std::string what = "connecting to " + host + " port " + std::to_string(port);
                if (uint32_t waited = s.wait_for(POLLOUT, what.c_str(), w, detail))
                    return waited;
                socklen_t size = sizeof err;
                ::getsockopt(s.fd_, SOL_SOCKET, SO_ERROR, &err, &size);
            }
        }
        if (err == 0) {
            out = std::move(s);
            return 0;
        }
        status = (err == ENETUNREACH || err == EHOSTUNREACH) ? HOST_UNREACHABLE : REFUSED;
        detail = "connect to " + host + " port " + std::to_string(port) + ": " + std::strerror(err);
    }
    return status;
}

uint32_t Socket::send_all(const uint8_t* data, size_t len, const Wait& w, std::string& detail) {
    while (len > 0) {
        if (w.passed())
            return wait_for(POLLOUT, kSending, w, detail);
        ssize_t n = ::send(fd_, data, len, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            len -= static_cast<size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (uint32_t waited = wait_for(POLLOUT, kSending, w, detail))
                return waited;
        } else if (errno != EINTR) {
            detail = std::string("send: ") + std::strerror(errno);
            return DISCONNECTED;
        } else if (w.interrupted()) {
            detail = "interrupted by the caller";
            return CANCELLED;
        }
    }
    return 0;
}

uint32_t Socket::recv_exact(uint8_t* data, size_t len, const Wait& w, std::string& detail) {
    while (len > 0) {
        // A peer that trickles bytes must not stretch the call past its deadline.
        if (w.passed())
            return wait_for(POLLIN, kReceiving, w, detail);
        ssize_t n = ::recv(fd_, data, len, 0);
        if (n > 0) {
            data += n;
            len -= static_cast<size_t>(n);
        } else if (n == 0) {
            detail = "the server closed the connection";
            return DISCONNECTED;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (uint32_t waited = wait_for(POLLIN, kReceiving, w, detail))
                return waited;
        } else if (errno != EINTR) {
            detail = std::string("receive: ") + std::strerror(errno);
            return DISCONNECTED;
        } else if (w.interrupted()) {
            detail = "interrupted by the caller";
            return CANCELLED;
        }
    }
    return 0;
}

} // namespace kelta::rpc
