#include "socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "connection.h"

namespace kelta::rpc {
namespace {

using Clock = std::chrono::steady_clock;
constexpr Clock::duration kSlice = std::chrono::milliseconds(100);

bool interrupted(const Wait& w) {
    return w.interrupt && w.interrupt(w.ctx);
}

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

// Waits in slices of at most kSlice so that the interrupt check runs often
// enough, and never past the deadline.  Readiness includes error and hang-up:
// the following send or receive reports those.
uint32_t Socket::wait_for(short events, const Wait& w, std::string& detail) {
    for (;;) {
        Clock::duration left = w.deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            detail = "no answer within the timeout";
            return TIMEOUT;
        }
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::min(left, kSlice));
        pollfd p{fd_, events, 0};
        int n = ::poll(&p, 1, static_cast<int>(ms.count()));
        if (n > 0)
            return 0;
        if (n < 0 && errno != EINTR) {
            detail = std::string("poll: ") + std::strerror(errno);
            return DISCONNECTED;
        }
        if (interrupted(w)) {
            detail = "interrupted by the caller";
            return CANCELLED;
        }
    }
}

uint32_t Socket::connect(const std::string& host, int port, const Wait& w, Socket& out, std::string& detail) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found)) {
        detail = "cannot resolve '" + host + "': " + ::gai_strerror(rc);
        return UNKNOWN_HOST;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
    uint32_t status = REFUSED;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        int err = s.is_open() ? 0 : errno;
        if (s.is_open()) {
            int one = 1; // requests and answers are small: never hold them back
            ::setsockopt(s.fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (::connect(s.fd_, a->ai_addr, a->ai_addrlen) != 0)
                err = errno;
            if (err == EINPROGRESS) {
                // The deadline covers every address: once it passes, stop trying.
                if (uint32_t waited = s.wait_for(POLLOUT, w, detail))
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
        detail = "connect to ";
        detail.append(host).append(" port ").append(service).append(": ").append(std::strerror(err));
    }
    return status;
}

uint32_t Socket::send_all(const uint8_t* data, size_t len, const Wait& w, std::string& detail) {
    while (len > 0) {
        if (Clock::now() >= w.deadline)
            return wait_for(POLLOUT, w, detail);
        ssize_t n = ::send(fd_, data, len, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            len -= static_cast<size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (uint32_t waited = wait_for(POLLOUT, w, detail))
                return waited;
        } else if (errno != EINTR) {
            detail = std::string("send: ") + std::strerror(errno);
            return DISCONNECTED;
        } else if (interrupted(w)) {
            detail = "interrupted by the caller";
            return CANCELLED;
        }
    }
    return 0;
}

uint32_t Socket::recv_exact(uint8_t* data, size_t len, const Wait& w, std::string& detail) {
    while (len > 0) {
        // A peer that trickles bytes must not stretch the call past its deadline.
        if (Clock::now() >= w.deadline)
            return wait_for(POLLIN, w, detail);
        ssize_t n = ::recv(fd_, data, len, 0);
        if (n > 0) {
            data += n;
            len -= static_cast<size_t>(n);
        } else if (n == 0) {
            detail = "the server closed the connection";
            return DISCONNECTED;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (uint32_t waited = wait_for(POLLIN, w, detail))
                return waited;
        } else if (errno != EINTR) {
            detail = std::string("receive: ") + std::strerror(errno);
            return DISCONNECTED;
        } else if (interrupted(w)) {
            detail = "interrupted by the caller";
            return CANCELLED;
        }
    }
    return 0;
}

} // namespace kelta::rpc
