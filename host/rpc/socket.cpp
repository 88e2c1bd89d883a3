#include "socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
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
        buffer_ = std::move(other.buffer_);
        start_ = other.start_;
        end_ = other.end_;
        limit_ = other.limit_;
        other.fd_ = -1;
        other.start_ = other.end_ = 0;
        other.limit_ = {};
    }
    return *this;
}

void Socket::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_.reset();
    start_ = end_ = 0;
    limit_ = {};
}

// Readiness includes error and hang-up: the following send reports those.
uint32_t Socket::wait_writable(const char* what, const Wait& w, std::string& detail) {
    auto attempt = [this, &detail](Clock::duration slice) -> std::optional<uint32_t> {
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(slice);
        pollfd p{fd_, POLLOUT, 0};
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

// Connecting waits for the socket to become writable, so it starts non-blocking; once
// connected it blocks again, because a receive that blocks for one slice at a time
// (limit_receive) waits and reads in one system call.  Sends never block (MSG_DONTWAIT).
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
                if (uint32_t waited = s.wait_writable("connecting", w, detail))
                    return waited;
                socklen_t size = sizeof err;
                ::getsockopt(s.fd_, SOL_SOCKET, SO_ERROR, &err, &size);
            }
            int blocking = 0;
            if (err == 0 && ::ioctl(s.fd_, FIONBIO, &blocking) != 0)
                err = errno;
        }
        if (err == 0) {
            out = std::move(s);
            return 0;
        }
        status = (err == ENETUNREACH || err == EHOSTUNREACH) ? HOST_UNREACHABLE : REFUSED;
        detail = std::string("cannot connect: ") + std::strerror(err);
    }
    return status;
}

uint32_t Socket::send_all(const uint8_t* data, size_t len, const Wait& w, std::string& detail) {
    // Only a full send buffer makes this wait, and each wait heeds the deadline.
    while (len > 0) {
        ssize_t n = ::send(fd_, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            len -= static_cast<size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (uint32_t waited = wait_writable(kSending, w, detail))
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

// The time a blocking receive may take, changed only when the slice changes: a slice
// is the whole kSlice except in the last one before the deadline.  A zero time would
// mean no limit at all, so the least is one microsecond.
bool Socket::limit_receive(Clock::duration slice, std::string& detail) {
    auto us = std::max(std::chrono::ceil<std::chrono::microseconds>(slice), std::chrono::microseconds(1));
    if (us == limit_)
        return true;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(us.count() / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(us.count() % 1000000);
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        detail = std::string("setsockopt: ") + std::strerror(errno);
        return false;
    }
    limit_ = us;
    return true;
}

// One receive of whatever has arrived, behind the unread bytes.  A peer that trickles
// bytes cannot stretch the call past its deadline: each receive is a slice of the wait.
uint32_t Socket::receive(const Wait& w, std::string& detail) {
    uint8_t* into = buffer_.get() + end_;
    const size_t room = kBuffered - end_;
    auto attempt = [this, into, room, &detail](Clock::duration slice) -> std::optional<uint32_t> {
        if (!limit_receive(slice, detail))
            return DISCONNECTED;
        ssize_t n = ::recv(fd_, into, room, 0);
        if (n > 0) {
            end_ += static_cast<size_t>(n);
            return 0;
        }
        if (n == 0) {
            detail = "the server closed the connection";
            return DISCONNECTED;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return std::nullopt; // the slice ended, or a signal came: ask the caller
        detail = std::string("receive: ") + std::strerror(errno);
        return DISCONNECTED;
    };
    return wait_in_slices(w, kReceiving, attempt, detail);
}

uint32_t Socket::peek(size_t n, const Wait& w, const uint8_t*& at, std::string& detail) {
    while (end_ - start_ < n) {
        if (!buffer_)
            buffer_.reset(new uint8_t[kBuffered]);
        if (kBuffered - start_ < n) { // the rest must come in right behind what is unread
            std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
            end_ -= start_;
            start_ = 0;
        }
        if (uint32_t s = receive(w, detail))
            return s;
    }
    at = buffer_.get() + start_;
    return 0;
}

void Socket::consume(size_t n) {
    start_ += n;
    if (start_ == end_)
        start_ = end_ = 0;
}

} // namespace kelta::rpc
