// Binding strings, packet bytes and whole calls against fake servers that
// listen on 127.0.0.1 only.  Expected bytes and codes are worked out by hand
// from the protocol's packet layouts and status values.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netdb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <latch>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "../../host/rpc/connection.h"
#include "../../host/rpc/epm.h"
#include "../../host/rpc/resolve.h"
#include "../../host/rpc/turn.h"

using namespace kelta::rpc;
using Bytes = std::vector<uint8_t>;

// Looking up this name takes 2 s, as with a name server that never answers; looking up
// the hung one waits until a test lets it go; the delayed one answers 127.0.0.1 after a
// short while, as a healthy name server would. Every other lookup is the system's.
constexpr std::string_view kSlowName = "slow.example.test";
constexpr std::string_view kHungName = "hung.example.test";
constexpr std::string_view kDelayedName = "delayed.example.test";

struct HungResolver {
    std::mutex mutex;
    std::condition_variable changed;
    bool answers = false;
    int waiting = 0;      // lookups blocked in it now
    int most_waiting = 0; // the most at once since it last began to hang
    void answer() {
        std::lock_guard<std::mutex> hold(mutex);
        answers = true;
        changed.notify_all();
    }
    // Hangs again, once the lookups that an earlier answer let go have left.
    void hang() {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [this] { return waiting == 0; });
        answers = false;
        most_waiting = 0;
    }
    int most_at_once() {
        std::lock_guard<std::mutex> hold(mutex);
        return most_waiting;
    }
    // Whether `n` lookups came to wait in it within `seconds`.
    bool reaches(int n, double seconds) {
        std::unique_lock<std::mutex> hold(mutex);
        return changed.wait_for(hold, std::chrono::duration<double>(seconds), [&] { return waiting >= n; });
    }
};
HungResolver hung;
// Hangs the lookups of kHungName for a test, and lets them end when it leaves, failed or
// not: at exit, destroying `hung` would wait for the lookups still blocked on it.
struct HungForTheTest {
    HungForTheTest() { hung.hang(); }
    ~HungForTheTest() { hung.answer(); }
    HungForTheTest(const HungForTheTest&) = delete;
    HungForTheTest& operator=(const HungForTheTest&) = delete;
};

struct DelayedResolver {
    std::mutex mutex;
    int inside = 0;      // lookups in it now
    int most_inside = 0; // the most at once since the last reset
    void reset() {
        std::lock_guard<std::mutex> hold(mutex);
        most_inside = 0;
    }
    int most_at_once() {
        std::lock_guard<std::mutex> hold(mutex);
        return most_inside;
    }
};
DelayedResolver delayed;

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** res) noexcept {
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    const bool named = node && !(hints && (hints->ai_flags & AI_NUMERICHOST));
    if (named && node == kSlowName) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return EAI_NONAME;
    }
    if (named && node == kHungName) {
        std::unique_lock<std::mutex> hold(hung.mutex);
        hung.most_waiting = std::max(hung.most_waiting, ++hung.waiting);
        hung.changed.notify_all();
        hung.changed.wait(hold, [] { return hung.answers; });
        --hung.waiting;
        hung.changed.notify_all();
        return EAI_NONAME;
    }
    if (named && node == kDelayedName) {
        {
            std::lock_guard<std::mutex> hold(delayed.mutex);
            delayed.most_inside = std::max(delayed.most_inside, ++delayed.inside);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        {
            std::lock_guard<std::mutex> hold(delayed.mutex);
            --delayed.inside;
        }
        addrinfo numeric = hints ? *hints : addrinfo{};
        numeric.ai_flags |= AI_NUMERICHOST;
        return real("127.0.0.1", service, &numeric, res);
    }
    return real(node, service, hints, res);
}

namespace {

const SyntaxId kNetlogon = syntax_from_text("12345678-1234-abcd-ef00-01234567cffb", 1);
const Bytes kNetlogonWire = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0xcd, 0xab, 0xef, 0x00,
                             0x01, 0x23, 0x45, 0x67, 0xcf, 0xfb, 1,    0,    0,    0};
const Bytes kNdrWire = {0x04, 0x5d, 0x88, 0x8a, 0xeb, 0x1c, 0xc9, 0x11, 0x9f, 0xe8,
                        0x08, 0x00, 0x2b, 0x10, 0x48, 0x60, 2,    0,    0,    0};
const Bytes kMapperWire = {0x08, 0x83, 0xaf, 0xe1, 0x1f, 0x5d, 0xc9, 0x11, 0x91, 0xa4,
                           0x08, 0x00, 0x2b, 0x14, 0xa0, 0xfa, 3,    0,    0,    0};

Bytes cat(std::initializer_list<Bytes> chunks) {
    Bytes out;
    for (const Bytes& p : chunks)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Bytes in either order, as a server would write them.
struct Out {
    explicit Out(bool big_endian = false) : big(big_endian) {}
    bool big;
    Bytes b;
    Out& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Out& u16(uint16_t v) { return big ? u8(v >> 8).u8(uint8_t(v)) : u8(uint8_t(v)).u8(v >> 8); }
    Out& u32(uint32_t v) { return big ? u16(v >> 16).u16(uint16_t(v)) : u16(uint16_t(v)).u16(v >> 16); }
    Out& raw(const Bytes& x) {
        b.insert(b.end(), x.begin(), x.end());
        return *this;
    }
    Out& ndr() {
        return u32(0x8a885d04)
            .u16(0x1ceb)
            .u16(0x11c9)
            .raw({0x9f, 0xe8, 0x08, 0x00, 0x2b, 0x10, 0x48, 0x60})
            .u32(2);
    }
};

Bytes packet(uint8_t type, uint8_t flags, uint32_t call_id, const Bytes& body, bool big = false) {
    Out o{big};
    o.u8(5).u8(0).u8(type).u8(flags).raw(big ? Bytes{0, 0, 0, 0} : Bytes{0x10, 0, 0, 0});
    return o.u16(uint16_t(16 + body.size())).u16(0).u32(call_id).raw(body).b;
}
Bytes bind_ack(uint32_t id, bool big, uint16_t max_recv, uint16_t result = 0, bool ndr = true) {
    Out o{big};
    o.u16(5840).u16(max_recv).u32(0x1234).u16(4).raw({'1', '3', '5', 0}).u16(0); // pad to 4
    o.u8(1).raw({0, 0, 0}).u16(result).u16(result ? 1 : 0);
    ndr ? o.ndr() : o.raw(kNetlogonWire);
    return packet(12, 3, id, o.b, big);
}
Bytes response(uint32_t id, uint8_t flags, const Bytes& stub, bool big = false) {
    return packet(2, flags, id, Out{big}.u32(uint32_t(stub.size())).u32(0).raw(stub).b, big);
}
Bytes fault(uint32_t id, uint32_t code, uint8_t flags = 3) {
    return packet(3, flags, id, Out{}.u32(0).u32(0).u32(code).u32(0).b);
}
Bytes pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i * 7 + seed);
    return b;
}
Bytes head(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + n);
}
uint32_t le32(const Bytes& b, size_t at) { // 0 when a read came back short
    if (b.size() < at + 4)
        return 0;
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// The server's side of one connection; every read gives up after 10 s.
struct Peer {
    int fd;
    bool read_exact(uint8_t* p, size_t n) {
        for (ssize_t r; n > 0; p += r, n -= size_t(r))
            if ((r = ::recv(fd, p, n, 0)) <= 0)
                return false;
        return true;
    }
    Bytes read_packet() {
        Bytes p(16);
        if (!read_exact(p.data(), 16))
            return {};
        p.resize(p[8] | p[9] << 8);
        return p.size() >= 16 && read_exact(p.data() + 16, p.size() - 16) ? p : Bytes{};
    }
    bool send(const Bytes& b) { return ::send(fd, b.data(), b.size(), MSG_NOSIGNAL) == ssize_t(b.size()); }
    int drain() { // packets the client still sends before it closes
        int n = 0;
        while (!read_packet().empty())
            ++n;
        return n;
    }
    uint32_t accept_bind(const Bytes& iface, uint16_t max_recv = 5840, bool big = false) {
        Bytes bind = read_packet();
        EXPECT_EQ(bind.size(), 72u);
        if (bind.size() != 72)
            return 0;
        EXPECT_EQ(Bytes(bind.begin() + 32, bind.begin() + 52), iface);
        send(bind_ack(le32(bind, 12), big, max_recv));
        return le32(bind, 12);
    }
};

class FakeServer {
  public:
    explicit FakeServer(std::function<void(Peer&)> script, uint16_t port = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(fd_, (sockaddr*)&a, size) != 0 || ::listen(fd_, 4) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        ::getsockname(fd_, (sockaddr*)&a, &size);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, script] {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1)
                return;
            Peer peer{::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)};
            timeval limit{10, 0};
            ::setsockopt(peer.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            script(peer);
            ::close(peer.fd);
        });
    }
    ~FakeServer() {
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool listening() const { return fd_ >= 0; }
    int port() const { return port_; }

  private:
    int fd_ = -1, port_ = 0;
    std::thread thread_;
};

// A caller with a lock of its own, which the test holds around a wait: this layer must let
// it go while it blocks, and hold it when it asks whether to stop.  With `cancel_after`,
// it asks to stop that long after `start`.
struct TestCaller final : Caller {
    std::mutex lock;
    bool held = false;
    std::optional<Clock::duration> cancel_after;
    Clock::time_point start = Clock::now();
    void release() override {
        EXPECT_TRUE(held) << "let go twice";
        held = false;
        lock.unlock();
    }
    void acquire() override {
        lock.lock();
        held = true;
    }
    bool interrupted() override {
        EXPECT_TRUE(held) << "asked with the lock let go";
        return cancel_after && Clock::now() - start > *cancel_after;
    }
};

uint32_t open_to(int port, double timeout, std::unique_ptr<Connection>& c) {
    std::string detail;
    return Connection::open(Binding{"127.0.0.1", port, timeout}, kNetlogon, Wait::within(timeout, nullptr), c,
                            detail);
}

// One call with the connection's own time-out, counted from now.
uint32_t call(Connection& c, uint16_t opnum, const Bytes& stub, Bytes& got, bool& big, std::string& detail,
              Caller* caller = nullptr) {
    return c.call(opnum, stub.data(), stub.size(), Wait::within(c.timeout(), caller), got, big, detail);
}

} // namespace

TEST(Binding, AcceptedForms) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        double timeout;
    };
    const Case cases[] = {
        {"ncacn_ip_tcp:dc1.example.com", "dc1.example.com", -1, 60},
        {"ncacn_ip_tcp:127.0.0.1[1234]", "127.0.0.1", 1234, 60},
        {"ncacn_ip_tcp:10.1.2.3[65535,timeout=2.5]", "10.1.2.3", 65535, 2.5},
        {"ncacn_ip_tcp:dc1[timeout=0.3]", "dc1", -1, 0.3},
        {"ncacn_ip_tcp:::1[135]", "::1", 135, 60},
        {"ncacn_ip_tcp:fe80::1%eth0", "fe80::1%eth0", -1, 60},
        {"ncacn_ip_tcp:fe80::1%2[135]", "fe80::1%2", 135, 60},
    };
    for (const Case& c : cases) {
        Binding b;
        std::string error;
        ASSERT_TRUE(parse_binding(c.text, b, error)) << c.text << ": " << error;
        EXPECT_EQ(b.host, c.host) << c.text;
        EXPECT_EQ(b.port, c.port) << c.text;
        EXPECT_DOUBLE_EQ(b.timeout, c.timeout) << c.text;
    }
}

// A refusal says where and what is wrong, and quotes only the names it knows: a secret may
// stand anywhere in the string (here "Secret123", in the host, the port and the options), and
// nothing quoted holds a '%' or an '@', the marks of a user and password.
TEST(Binding, RefusedForms) {
    const char* no_auth = "does not authenticate, sign or seal";
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"ncacn_np:dc1[\\pipe\\netlogon]", "transport 'ncacn_np' is not supported"},
        {"ncalrpc:", no_auth},
        {"ncacn_ip_tcp:dc1[seal]", no_auth},
        {"ncacn_ip_tcp:dc1[1234,sign]", "option 2 is not supported"},
        {"ncacn_ip_tcp:dc1[krb5,timeout=3]", "option 1 is not supported"},
        {"127.0.0.1", "not a binding"},
        {"ncacn_ip_tcp:", "host is empty"},
        {"ncacn_ip_tcp:[135]", "host is empty"},
        {"ncacn_ip_tcp:dc 1", "host is not a host name or address: its character 3"},
        {"ncacn_ip_tcp:dc1%eth0", "its character 4"},
        {"ncacn_ip_tcp:fe80::1%", "its character 8"},
        {"ncacn_ip_tcp:fe80::1%eth0:1", "its character 13"},
        {"ncacn_ip_tcp:dc1[0]", "port"},
        {"ncacn_ip_tcp:dc1[65536]", "port"},
        {"ncacn_ip_tcp:dc1[12ab]", "port"},
        {"ncacn_ip_tcp:dc1[timeout=1,135]", "option 2 looks like a port"},
        {"ncacn_ip_tcp:dc1[135,136]", "option 2 looks like a port"},
        {"ncacn_ip_tcp:dc1[timeout=abc]", "option 1: timeout"},
        {"ncacn_ip_tcp:dc1[timeout=0]", "timeout"},
        {"ncacn_ip_tcp:dc1[timeout=-1]", "timeout"},
        {"ncacn_ip_tcp:dc1[timeout=nan]", "timeout"},
        {"ncacn_ip_tcp:dc1[timeout=1,timeout=2]", "option 2: timeout given twice"},
        {"ncacn_ip_tcp:dc1[135", "]"},
        {"ncacn_ip_tcp:dc1[135]x", "]"},
        {"ncacn_ip_tcp:dc1[]", "option 1 is empty"},
        {"ncacn_ip_tcp:dc1[135,]", "option 2 is empty"},
        {"ncacn_ip_tcp:[::1][135]", "host"},
        // A secret in every place a binding string has.
        {"administrator%Secret123@ncacn_ip_tcp:dc1", "the transport is not supported"},
        {"Secret123:dc1", "the transport is not supported"},
        {"ncacn_np:administrator%Secret123@dc1", "transport 'ncacn_np'"},
        {"Secret123", "not a binding"},
        {"ncacn_ip_tcp:administrator%Secret123@127.0.0.1[135]", "its character 14"},
        {"ncacn_ip_tcp:administrator%Secret123[135]", "its character 14"},
        {"ncacn_ip_tcp:fe80::1%Secret123@eth0", "its character 18"},
        {"ncacn_ip_tcp:dc1[135Secret123]", "port"},
        {"ncacn_ip_tcp:dc1[135%Secret123]", "port"},
        {"ncacn_ip_tcp:dc1[135,Secret123]", "option 2 is not supported"},
        {"ncacn_ip_tcp:dc1[135,user%Secret123]", "option 2 is not supported"},
        {"ncacn_ip_tcp:dc1[user@Secret123,135]", "option 1 is not supported"},
        {"ncacn_ip_tcp:dc1[1,password=Secret123]", "option 2 is not supported"},
        {"ncacn_ip_tcp:dc1[9password=Secret123]", "option 1 is not supported"},
        {"ncacn_ip_tcp:dc1[timeout=Secret123]", "option 1: timeout"},
        {"ncacn_ip_tcp:dc1[135,timeout=1,timeout=Secret123]", "option 3: timeout given twice"},
        {"ncacn_ip_tcp:dc1[135,Secret123", "]"},
        {"ncacn_ip_tcp:dc1[135,[Secret123]]", "brackets"},
        {"ncacn_ip_tcp:dc1[135]Secret123", "]"},
    };
    for (const Case& c : cases) {
        Binding b{"untouched", 7, 1.0};
        std::string error;
        EXPECT_FALSE(parse_binding(c.text, b, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
        EXPECT_NE(error.find("ncacn_ip_tcp:HOST[PORT,timeout=SECONDS]"), std::string::npos) << error;
        EXPECT_EQ(error.find("Secret"), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(error.find_first_of("%@"), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(b.host, "untouched");
    }
}

TEST(Packets, SyntaxAndBindBytes) {
    EXPECT_EQ(Bytes(kNetlogon.uuid, kNetlogon.uuid + 16),
              Bytes(kNetlogonWire.begin(), kNetlogonWire.end() - 4));
    for (const char* bad :
         {"12345678-1234-abcd-ef00-01234567cffg", "12345678-1234-abcd-ef0001234567cffb", ""})
        EXPECT_THROW(syntax_from_text(bad, 1), std::invalid_argument) << bad;
    // Header (bind, first and last, little-endian, 72 bytes, call 1), then
    // 5840/5840, group 0, one context 0 with one transfer syntax.
    Bytes expected = cat({{5,    0,    11,   3,    0x10, 0, 0, 0, 72, 0, 0, 0, 1, 0, 0, 0,
                           0xd0, 0x16, 0xd0, 0x16, 0,    0, 0, 0, 1,  0, 0, 0, 0, 0, 1, 0},
                          kNetlogonWire,
                          kNdrWire});
    EXPECT_EQ(bind_packet(1, kNetlogon), expected);
    Bytes stub = {0xaa, 0xbb, 0xcc};
    Bytes request(40, 0xee); // longer than the packet: all of it is replaced
    request_packet(request, 7, 0x1a, 2, 3, stub.data(), 3);
    EXPECT_EQ(request, (Bytes{5, 0, 0, 2, 0x10, 0, 0, 0, 27,   0, 0,    0,    7,   0,
                              0, 0, 3, 0, 0,    0, 0, 0, 0x1a, 0, 0xaa, 0xbb, 0xcc}));
}

// Map request for Netlogon: pointer 0x20000 to the nil object GUID, pointer
// 0x20004 to a 75-byte tower (length twice), one pad byte, an empty handle,
// 4 towers wanted.  Tower: 5 floors; Netlogon 1.0 and NDR 2.0; connection-
// oriented; TCP port 0; IPv4 0.0.0.0.
Bytes netlogon_map_request() {
    Bytes tower = cat(
        {{5, 0, 19, 0, 0x0d},
         Bytes(kNetlogonWire.begin(), kNetlogonWire.end() - 4),
         {1, 0, 2, 0, 0, 0, 19, 0, 0x0d},
         Bytes(kNdrWire.begin(), kNdrWire.end() - 4),
         {2, 0, 2, 0, 0, 0, 1, 0, 0x0b, 2, 0, 0, 0, 1, 0, 0x07, 2, 0, 0, 0, 1, 0, 0x09, 4, 0, 0, 0, 0, 0}});
    return cat({{0, 0, 2, 0},
                Bytes(16, 0),
                {4, 0, 2, 0, 75, 0, 0, 0, 75, 0, 0, 0},
                tower,
                Bytes(1 + 20, 0),
                {4, 0, 0, 0}});
}

TEST(Packets, MapRequestBytes) {
    ASSERT_EQ(netlogon_map_request().size(), 4 + 16 + 4 + 8 + 75 + 1 + 20 + 4u);
    EXPECT_EQ(map_request(kNetlogon), netlogon_map_request());
}

Bytes tcp_tower(uint16_t port) {
    return cat({{5, 0, 19, 0, 0x0d},
                Bytes(kNetlogonWire.begin(), kNetlogonWire.end() - 4),
                {1, 0, 2, 0, 0, 0},
                {19, 0, 0x0d},
                Bytes(kNdrWire.begin(), kNdrWire.end() - 4),
                {2, 0, 2, 0, 0, 0},
                {1, 0, 0x0b, 2, 0, 0,   0, 1, 0, 0x07, 2, 0, uint8_t(port >> 8), uint8_t(port),
                 1, 0, 0x09, 4, 0, 127, 0, 0, 1}});
}
// An answer with `towers` (an empty entry is a null pointer); tower bytes stay
// little-endian whatever the answer's order.
Bytes map_answer(bool big, const std::vector<Bytes>& towers, uint32_t status, uint32_t offset = 0) {
    Out o{big};
    o.raw(Bytes(20, 0)).u32(uint32_t(towers.size())).u32(8).u32(offset).u32(uint32_t(towers.size()));
    for (size_t i = 0; i < towers.size(); ++i)
        o.u32(towers[i].empty() ? 0 : uint32_t(0x20000 + 4 * i));
    for (const Bytes& t : towers) {
        if (t.empty())
            continue;
        o.u32(uint32_t(t.size())).u32(uint32_t(t.size())).raw(t);
        while (o.b.size() % 4)
            o.u8(0);
    }
    return o.u32(status).b;
}

TEST(Packets, MapAnswers) {
    Bytes no_tcp = head(tcp_tower(1), 2 + 25 + 25); // the two syntax floors only
    no_tcp[0] = 2;
    struct Case {
        const char* name;
        Bytes answer;
        bool big;
        uint32_t status;
        uint16_t port;
    };
    const Case cases[] = {
        {"little-endian", map_answer(false, {tcp_tower(49664)}, 0), false, 0, 49664},
        {"big-endian", map_answer(true, {tcp_tower(49665)}, 0), true, 0, 49665},
        {"first usable tower",
         map_answer(false, {{}, tcp_tower(0), no_tcp, tcp_tower(1026), tcp_tower(7)}, 0), false, 0, 1026},
        {"not registered", map_answer(false, {}, 0x16c9a0d6), false, 0xC0020036, 0},
        {"status with a tower", map_answer(false, {tcp_tower(5)}, 1), false, 0xC0020036, 0},
        {"no tower", map_answer(false, {}, 0), false, 0xC0020036, 0},
        {"no TCP floor", map_answer(false, {no_tcp}, 0), false, 0xC0020036, 0},
        {"port 0", map_answer(false, {tcp_tower(0)}, 0), false, 0xC0020036, 0},
        {"offset", map_answer(false, {tcp_tower(5)}, 0, 1), false, 0xC00000C3, 0},
        {"truncated", head(map_answer(false, {tcp_tower(5)}, 0), 60), false, 0xC00000C3, 0},
        {"huge count", Out{}.raw(Bytes(20, 0)).u32(1 << 30).u32(1 << 30).u32(0).u32(1 << 30).b, false,
         0xC00000C3, 0},
    };
    for (const Case& c : cases) {
        uint16_t port = 0;
        std::string detail;
        EXPECT_EQ(map_port(c.answer.data(), c.answer.size(), c.big, port, detail), c.status) << c.name;
        if (c.status == 0)
            EXPECT_EQ(port, c.port) << c.name;
        else
            EXPECT_FALSE(detail.empty()) << c.name;
    }
}

TEST(Loopback, FragmentsBothWays) {
    // The server takes 1030 bytes: 24 of headers and 1000 stub bytes, the
    // largest multiple of 8 that fits.
    struct Case {
        size_t len;
        std::vector<size_t> fragments;
    };
    const std::vector<Case> cases = {
        {0, {0}}, {999, {999}}, {1000, {1000}}, {2000, {1000, 1000}}, {2500, {1000, 1000, 500}}};
    const Bytes answer = pattern(27, 3);
    FakeServer server([&](Peer& peer) {
        uint32_t id = peer.accept_bind(kNetlogonWire, 1030);
        EXPECT_EQ(id, 1u);
        for (const Case& c : cases) {
            ++id;
            Bytes stub;
            std::vector<size_t> sizes;
            for (bool last = false; !last;) {
                Bytes p = peer.read_packet();
                ASSERT_GE(p.size(), 24u);
                EXPECT_LE(p.size(), 1030u);
                EXPECT_EQ(p[2], 0);
                EXPECT_EQ(p[3] & 1, sizes.empty() ? 1 : 0);
                EXPECT_EQ(le32(p, 12), id);
                EXPECT_EQ(le32(p, 20), 0x00090000u); // context 0, operation 9
                last = p[3] & 2;
                sizes.push_back(p.size() - 24);
                stub.insert(stub.end(), p.begin() + 24, p.end());
            }
            EXPECT_EQ(sizes, c.fragments);
            EXPECT_EQ(stub, pattern(c.len, 1));
            peer.send(cat({response(id, 1, Bytes(answer.begin(), answer.begin() + 8)),
                           response(id, 0, Bytes(answer.begin() + 8, answer.begin() + 24)),
                           response(id, 2, Bytes(answer.begin() + 24, answer.end()))}));
        }
    });
    std::unique_ptr<Connection> c;
    ASSERT_EQ(open_to(server.port(), 5, c), 0u);
    for (const Case& k : cases) {
        Bytes stub = pattern(k.len, 1), got;
        bool big = true;
        std::string detail;
        ASSERT_EQ(call(*c, 9, stub, got, big, detail), 0u) << detail;
        EXPECT_EQ(got, answer);
        EXPECT_FALSE(big);
    }
}

TEST(Loopback, BigEndianServer) {
    const Bytes answer = pattern(13, 5);
    FakeServer server([&](Peer& peer) {
        uint32_t id = peer.accept_bind(kNetlogonWire, 512, true) + 1;
        Bytes first = peer.read_packet(), second = peer.read_packet();
        EXPECT_EQ(first.size(), 24u + 488); // 512 read big-endian from the ack
        EXPECT_EQ(second.size(), 24u + 112);
        peer.send(cat({response(id, 1, Bytes(answer.begin(), answer.begin() + 8), true),
                       response(id, 2, Bytes(answer.begin() + 8, answer.end()), true)}));
    });
    std::unique_ptr<Connection> c;
    ASSERT_EQ(open_to(server.port(), 5, c), 0u);
    Bytes stub(600, 0x11), got;
    bool big = false;
    std::string detail;
    ASSERT_EQ(call(*c, 0, stub, got, big, detail), 0u) << detail;
    EXPECT_TRUE(big);
    EXPECT_EQ(got, answer);
}

// However the stream cuts the answers, each call reads exactly its own: a header split
// over reads, a fragment cut anywhere, fragments together larger than one read holds,
// and the next answer's bytes behind this one's last fragment.
TEST(Loopback, AnswersCutAnywhereInTheStream) {
    const Bytes big = pattern(4 * 5816 + 100, 9); // four fragments of 5840 bytes and a short one
    std::vector<Bytes> expected = {pattern(9, 1), {2}, {3}, big, {5}};
    FakeServer server([&](Peer& peer) {
        int one = 1; // each piece leaves at once, as the server wrote it
        ::setsockopt(peer.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        uint32_t id = peer.accept_bind(kNetlogonWire);
        auto in_pieces = [&](const Bytes& b, std::initializer_list<size_t> cuts) {
            size_t from = 0;
            for (size_t to : cuts) {
                peer.send(Bytes(b.begin() + from, b.begin() + to));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                from = to;
            }
            peer.send(Bytes(b.begin() + from, b.end()));
        };
        auto next = [&] { return le32(peer.read_packet(), 12) == ++id; };
        ASSERT_TRUE(next());
        // Cut inside the first header, inside the first stub, inside the second header.
        in_pieces(cat({response(id, 1, head(expected[0], 8)), response(id, 2, {expected[0][8]})}),
                  {3, 20, 36, 40});
        ASSERT_TRUE(next());
        peer.send(cat({response(id, 3, expected[1]), response(id + 1, 3, expected[2])}));
        ASSERT_TRUE(next());
        ASSERT_TRUE(next());
        Bytes fragments;
        for (size_t at = 0; at < big.size(); at += 5816) {
            size_t n = std::min<size_t>(5816, big.size() - at);
            uint8_t flags = (at == 0 ? 1 : 0) | (at + n == big.size() ? 2 : 0);
            fragments = cat({fragments, response(id, flags, Bytes(big.begin() + at, big.begin() + at + n))});
        }
        const Bytes fifth = response(id + 1, 3, expected[4]);
        peer.send(cat({fragments, head(fifth, 10)}));
        ASSERT_TRUE(next());
        peer.send(Bytes(fifth.begin() + 10, fifth.end()));
    });
    std::unique_ptr<Connection> c;
    ASSERT_EQ(open_to(server.port(), 5, c), 0u);
    for (size_t i = 0; i < expected.size(); ++i) {
        Bytes got;
        bool big_endian = true;
        std::string detail;
        ASSERT_EQ(call(*c, 4, {}, got, big_endian, detail), 0u) << "call " << i << ": " << detail;
        EXPECT_EQ(got, expected[i]) << "call " << i;
        EXPECT_FALSE(big_endian);
    }
}

TEST(Loopback, FaultsKeepTheConnection) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0x1C010002, 0xC002002E}, {0x1C010003, 0xC0020012},
                                                   {5, 0xC0000022},          {0x6F7, 0xC003000C},
                                                   {0, 0xC002001B},          {0x1C00001A, 0xC002001B}};
    FakeServer server([&](Peer& peer) {
        peer.accept_bind(kNetlogonWire);
        for (size_t i = 0; i < std::size(cases); ++i) {
            peer.send(fault(le32(peer.read_packet(), 12), cases[i].first));
            peer.send(response(le32(peer.read_packet(), 12), 3, {1, 2, 3}));
        }
    });
    std::unique_ptr<Connection> c;
    ASSERT_EQ(open_to(server.port(), 5, c), 0u);
    for (auto [code, status] : cases) {
        Bytes got;
        bool big;
        std::string detail;
        EXPECT_EQ(call(*c, 1, {}, got, big, detail), status) << std::hex << code;
        EXPECT_TRUE(got.empty());
        ASSERT_TRUE(c->is_open());
        EXPECT_EQ(call(*c, 1, {}, got, big, detail), 0u) << detail;
        EXPECT_EQ(got, (Bytes{1, 2, 3}));
    }
}

TEST(Loopback, PastTheDeadlineNothingIsSent) {
    FakeServer server([&](Peer& peer) {
        uint32_t id = peer.accept_bind(kNetlogonWire);
        Bytes p = peer.read_packet();
        EXPECT_EQ(le32(p, 12), id + 1) << "the late call took a call id or was sent";
        peer.send(response(le32(p, 12), 3, {5}));
    });
    std::unique_ptr<Connection> c;
    ASSERT_EQ(open_to(server.port(), 5, c), 0u);
    Bytes got;
    bool big;
    std::string detail;
    const Wait late{Clock::now() - std::chrono::milliseconds(1), nullptr}; // spent packing, say
    EXPECT_EQ(c->call(0, nullptr, 0, late, got, big, detail), 0xC00000B5u);
    ASSERT_TRUE(c->is_open());
    ASSERT_EQ(call(*c, 0, {}, got, big, detail), 0u) << detail;
    EXPECT_EQ(got, Bytes{5});
}

TEST(Loopback, BindAnswers) {
    struct Case {
        const char* name;
        std::function<Bytes(uint32_t)> answer;
        uint32_t status;
    };
    const Case cases[] = {
        {"nak",
         [](uint32_t id) {
             return packet(13, 3, id, {4, 0});
         },
         0xC0000022},
        {"ack refusing", [](uint32_t id) { return bind_ack(id, false, 5840, 2); }, 0xC0000022},
        {"other transfer syntax", [](uint32_t id) { return bind_ack(id, false, 5840, 0, false); },
         0xC00000C3},
        {"tiny fragments", [](uint32_t id) { return bind_ack(id, false, 31); }, 0xC00000C3},
        {"other call id", [](uint32_t id) { return bind_ack(id + 1, false, 5840); }, 0xC00000C3},
    };
    for (const Case& k : cases) {
        FakeServer server([&](Peer& peer) { peer.send(k.answer(le32(peer.read_packet(), 12))); });
        std::unique_ptr<Connection> c;
        EXPECT_EQ(open_to(server.port(), 5, c), k.status) << k.name;
        EXPECT_EQ(c, nullptr);
    }
}

void trickle(Peer& p, uint32_t id) { // one byte every 100 ms
    for (uint8_t b : response(id, 3, Bytes(64, 0))) {
        if (!p.send({b}))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST(Loopback, BrokenExchangesCloseTheConnection) {
    struct Case {
        const char* name;
        std::function<void(Peer&, uint32_t)> act;
        uint32_t status = 0xC00000C3;
        double timeout = 5, min_s = 0, max_s = 2;
        bool cancel = false;
    };
    const Case cases[] = {
        {"hang-up mid-packet",
         [](Peer& p, uint32_t id) {
             p.send(head(response(id, 3, {}), 10));
             ::shutdown(p.fd, SHUT_RDWR);
         },
         0xC000020C},
        {"silence", [](Peer&, uint32_t) {}, 0xC00000B5, 0.3, 0.29, 0.8},
        {"trickle", trickle, 0xC00000B5, 0.3, 0.29, 0.8},
        {"cancelled", [](Peer&, uint32_t) {}, 0xC0000120, 60, 0.2, 0.5, true},
        {"garbage",
         [](Peer& p, uint32_t) {
             p.send({'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '4', '0', '0', '\r', '\n', '\r', '\n'});
         }},
        {"version 4.0",
         [](Peer& p, uint32_t id) {
             Bytes r = response(id, 3, {1});
             r[0] = 4;
             p.send(r);
         }},
        {"other call id", [](Peer& p, uint32_t id) { p.send(response(id + 1, 3, {1})); }},
        {"bind ack to a call", [](Peer& p, uint32_t id) { p.send(bind_ack(id, false, 5840)); }},
        {"no first flag", [](Peer& p, uint32_t id) { p.send(response(id, 2, {1})); }},
        {"fragment over 5840",
         [](Peer& p, uint32_t id) {
             Bytes r = response(id, 3, {});
             r[8] = 0x70;
             r[9] = 0x17;
             p.send(r);
         }},
        {"fault with more to come", [](Peer& p, uint32_t id) { p.send(fault(id, 5, 1)); }, 0xC0000022},
        {"other context",
         [](Peer& p, uint32_t id) { p.send(packet(2, 3, id, Out{}.u32(0).u16(1).u16(0).b)); }},
        {"byte order changes",
         [](Peer& p, uint32_t id) {
             p.send(cat({response(id, 1, Bytes(8, 0)), response(id, 2, {1}, true)}));
         }},
        {"authentication trailer",
         [](Peer& p, uint32_t id) {
             Bytes r = response(id, 3, Bytes(16, 0));
             r[10] = 8;
             p.send(r);
         }},
        {"fragment under 24",
         [](Peer& p, uint32_t id) {
             p.send(packet(2, 3, id, {0, 0}));
         }},
    };
    for (const Case& k : cases) {
        FakeServer server([&](Peer& peer) {
            peer.accept_bind(kNetlogonWire);
            k.act(peer, le32(peer.read_packet(), 12));
            EXPECT_EQ(peer.drain(), 0) << k.name << ": a request after the failure";
        });
        std::unique_ptr<Connection> c;
        ASSERT_EQ(open_to(server.port(), k.timeout, c), 0u);
        Bytes got;
        bool big;
        std::string detail;
        TestCaller caller;
        if (k.cancel)
            caller.cancel_after = std::chrono::milliseconds(200);
        caller.acquire();
        uint32_t status = call(*c, 2, {}, got, big, detail, &caller);
        caller.release();
        double took = std::chrono::duration<double>(Clock::now() - caller.start).count();
        EXPECT_EQ(status, k.status) << k.name << ": " << detail;
        EXPECT_GE(took, k.min_s) << k.name;
        EXPECT_LE(took, k.max_s) << k.name;
        EXPECT_FALSE(c->is_open()) << k.name;
        EXPECT_EQ(call(*c, 2, {}, got, big, detail), 0xC000020Cu) << k.name;
    }
}

TEST(Loopback, AnswerAbove64MiBStopsEarly) {
    std::atomic<size_t> sent{0};
    {
        FakeServer server([&](Peer& peer) {
            peer.accept_bind(kNetlogonWire);
            Bytes p = response(le32(peer.read_packet(), 12), 1, Bytes(5816, 0x5a));
            p[16] = p[17] = p[18] = p[19] = 0xff; // a size hint of 4 GiB must reserve nothing
            for (int i = 0; i < 40000 && peer.send(p); ++i, p[3] = 0)
                sent += p.size(); // never a last fragment
        });
        std::unique_ptr<Connection> c;
        ASSERT_EQ(open_to(server.port(), 30, c), 0u);
        Bytes got;
        bool big;
        std::string detail;
        EXPECT_EQ(call(*c, 0, {}, got, big, detail), 0xC000009Au) << detail;
        EXPECT_TRUE(got.empty());
        EXPECT_FALSE(c->is_open());
    } // the server has finished: `sent` is final
    EXPECT_GT(sent.load(), size_t(64) << 20);
    EXPECT_LT(sent.load(), size_t(80) << 20) << "kept reading after the limit";
}

TEST(Loopback, ConnectionRefused) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ASSERT_EQ(::bind(fd, (sockaddr*)&a, size), 0);
    ::getsockname(fd, (sockaddr*)&a, &size);
    ::close(fd); // bound, never listening: the port refuses
    std::unique_ptr<Connection> c;
    std::string detail;
    EXPECT_EQ(Connection::open(Binding{"127.0.0.1", ntohs(a.sin_port), 5}, kNetlogon,
                               Wait::within(5, nullptr), c, detail),
              0xC0000236u);
    EXPECT_NE(detail.find(std::to_string(ntohs(a.sin_port))), std::string::npos) << detail;
}

TEST(Loopback, EndpointMapperGivesThePort) {
    std::atomic<int> target_port{0};
    FakeServer mapper(
        [&](Peer& peer) {
            peer.accept_bind(kMapperWire);
            Bytes p = peer.read_packet();
            ASSERT_GE(p.size(), 24u);
            EXPECT_EQ(p[22], 3); // the map operation
            EXPECT_EQ(Bytes(p.begin() + 24, p.end()), netlogon_map_request());
            peer.send(response(le32(p, 12), 3, map_answer(false, {tcp_tower(uint16_t(target_port))}, 0)));
        },
        135);
    if (!mapper.listening())
        GTEST_SKIP() << "cannot listen on 127.0.0.1 port 135";
    FakeServer target([](Peer& peer) {
        peer.accept_bind(kNetlogonWire);
        peer.send(response(le32(peer.read_packet(), 12), 3, {7}));
    });
    target_port = target.port();
    std::unique_ptr<Connection> c;
    std::string detail;
    ASSERT_EQ(Connection::open(Binding{"127.0.0.1", -1, 5}, kNetlogon, Wait::within(5, nullptr), c, detail),
              0u)
        << detail;
    Bytes got;
    bool big;
    ASSERT_EQ(call(*c, 0, {}, got, big, detail), 0u) << detail;
    EXPECT_EQ(got, Bytes{7});
}

TEST(Loopback, NameLookupEndsAtTheDeadline) {
    struct Case {
        const char* name;
        double timeout;
        bool cancel;
        uint32_t status;
        double min_s, max_s;
    };
    const Case cases[] = {{"time-out", 0.3, false, 0xC00000B5, 0.29, 0.8},
                          {"cancelled", 60, true, 0xC0000120, 0.2, 0.6}};
    for (const Case& k : cases) {
        TestCaller caller;
        if (k.cancel)
            caller.cancel_after = std::chrono::milliseconds(200);
        std::unique_ptr<Connection> c;
        std::string detail;
        std::atomic<bool> ran{false};
        caller.acquire();
        std::thread other([&] { // runs only while the lookup lets the caller's lock go
            std::lock_guard<std::mutex> turn(caller.lock);
            ran = true;
        });
        uint32_t status = Connection::open(Binding{std::string(kSlowName), 135, k.timeout}, kNetlogon,
                                           Wait::within(k.timeout, &caller), c, detail);
        double took = std::chrono::duration<double>(Clock::now() - caller.start).count();
        bool ran_meanwhile = ran;
        caller.release();
        other.join();
        EXPECT_EQ(status, k.status) << k.name << ": " << detail;
        EXPECT_GE(took, k.min_s) << k.name;
        EXPECT_LE(took, k.max_s) << k.name;
        EXPECT_TRUE(ran_meanwhile) << k.name;
        EXPECT_NE(detail.find(kSlowName), std::string::npos) << detail;
    }
}

size_t threads_now() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return size_t(std::distance(begin(tasks), end(tasks)));
}

// A resolver that never answers: each lookup abandoned at its deadline leaves its thread,
// up to the bound; past it a lookup fails at once, with no thread. Numeric addresses need
// none and still resolve; once the resolver answers, lookups run again.
TEST(Loopback, LookupsLeftUnansweredAreBounded) {
    HungForTheTest hung_for_the_test;
    const size_t threads_before = threads_now();
    Addresses found(nullptr, ::freeaddrinfo);
    std::string detail;
    auto refused = [&detail] { return detail.find("still unanswered") != std::string::npos; };
    // Lookups of earlier tests that still run count against the bound, so it may be reached
    // sooner.
    int abandoned = 0;
    for (;; ++abandoned) {
        ASSERT_LE(abandoned, kMaxUnansweredLookups) << "abandoned lookups are not bounded";
        ASSERT_EQ(resolve(std::string(kHungName), 135, Wait::within(0.05, nullptr), found, detail), TIMEOUT)
            << detail;
        if (refused())
            break;
    }
    EXPECT_LE(threads_now(), threads_before + size_t(abandoned));
    for (int i = 0; i < 3 * kMaxUnansweredLookups; i++) { // at once: the deadline is never reached
        ASSERT_EQ(resolve(std::string(kHungName), 135, Wait::within(10, nullptr), found, detail), TIMEOUT);
        ASSERT_TRUE(refused()) << detail;
    }
    EXPECT_LE(threads_now(), threads_before + size_t(abandoned));
    EXPECT_EQ(resolve("127.0.0.1", 135, Wait::within(60, nullptr), found, detail), 0u) << detail;

    hung.answer(); // the abandoned lookups end and give their places back
    const auto start = Clock::now();
    uint32_t status;
    while ((status = resolve(std::string(kHungName), 135, Wait::within(60, nullptr), found, detail)) ==
               TIMEOUT &&
           refused() && Clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(status, UNKNOWN_HOST) << detail;
}

// `n` callers resolving `name` together, each within `seconds`; `done` is told each outcome.
template <class Done> void resolve_at_once(int n, std::string_view name, double seconds, Done done) {
    std::latch together(n);
    std::vector<std::thread> callers;
    for (int i = 0; i < n; ++i)
        callers.emplace_back([&] {
            Addresses found(nullptr, ::freeaddrinfo);
            std::string detail;
            together.arrive_and_wait();
            done(resolve(std::string(name), 135, Wait::within(seconds, nullptr), found, detail), found,
                 detail);
        });
    for (std::thread& t : callers)
        t.join();
}

// Many callers at once through a resolver that never answers: a place is taken before the
// lookup's thread starts, so however many callers come together, no more than the bound ever
// wait in the resolver; the rest wait for a place, and all time out.
TEST(Loopback, LookupsAtOnceAreBounded) {
    HungForTheTest hung_for_the_test;
    constexpr int kCallers = 2 * kMaxUnansweredLookups;
    std::atomic<int> timed_out{0};
    resolve_at_once(kCallers, kHungName, 2, [&](uint32_t status, const Addresses&, const std::string&) {
        timed_out += status == TIMEOUT;
    });
    EXPECT_EQ(timed_out, kCallers);
    EXPECT_LE(hung.most_at_once(), kMaxUnansweredLookups) << "lookups waiting in the resolver at once";
}

// Callers that wait for a place while every place is held by a lookup whose caller still
// waits: they go on waiting, and fail at once only when those callers give up, which leaves
// every place to a lookup given up on.
TEST(Loopback, WaitingForAPlaceEndsWhenAllAreGivenUpOn) {
    HungForTheTest hung_for_the_test;
    struct StopsOnRequest final : Caller {
        std::atomic<bool> stop{false};
        void release() override {}
        void acquire() override {}
        bool interrupted() override { return stop; }
    } holders_caller;
    std::vector<std::thread> holders, waiters;
    std::atomic<int> cancelled{0};
    for (int i = 0; i < kMaxUnansweredLookups; ++i)
        holders.emplace_back([&] {
            Addresses found(nullptr, ::freeaddrinfo);
            std::string detail;
            if (resolve(std::string(kHungName), 135, Wait::within(60, &holders_caller), found, detail) ==
                CANCELLED)
                ++cancelled;
        });
    // Lookups that earlier tests gave up on may hold places for a while yet.
    EXPECT_TRUE(hung.reaches(kMaxUnansweredLookups, 60)) << "every place held by a waiting caller";
    std::mutex mutex;
    int refused = 0;
    std::string early;
    for (int i = 0; i < kMaxUnansweredLookups; ++i)
        waiters.emplace_back([&] {
            Addresses found(nullptr, ::freeaddrinfo);
            std::string detail;
            const uint32_t status =
                resolve(std::string(kHungName), 135, Wait::within(60, nullptr), found, detail);
            const bool given_up = holders_caller.stop;
            std::lock_guard<std::mutex> hold(mutex);
            if (!given_up)
                early = detail;
            else if (status == TIMEOUT && detail.find("still unanswered") != std::string::npos)
                ++refused;
        });
    // Lets the waiters reach the wait for a place; one that comes later only finds the places
    // given up on sooner.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holders_caller.stop = true;
    for (std::thread& t : holders)
        t.join();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(cancelled, kMaxUnansweredLookups);
    EXPECT_EQ(early, "") << "a caller failed while the places were held by callers still waiting";
    EXPECT_EQ(refused, kMaxUnansweredLookups);
    EXPECT_LE(hung.most_at_once(), kMaxUnansweredLookups) << "lookups waiting in the resolver at once";
}

// More callers at once than there are places, through a resolver that answers after a short
// while: none of the lookups holding the places has been given up on, so the callers past the
// bound wait for a place instead of failing; all resolve, and no more than the bound are ever
// in the resolver at once.
TEST(Loopback, LookupsPastTheBoundWaitForAPlace) {
    {
        // Lookups that earlier tests gave up on may hold every place for a while; once one
        // lookup is answered they no longer all do, and none is given up on here.
        Addresses found(nullptr, ::freeaddrinfo);
        std::string detail;
        const auto start = Clock::now();
        uint32_t status;
        while ((status = resolve(std::string(kDelayedName), 135, Wait::within(60, nullptr), found, detail)) ==
                   TIMEOUT &&
               detail.find("still unanswered") != std::string::npos &&
               Clock::now() - start < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(status, 0u) << detail;
    }
    delayed.reset();
    constexpr int kCallers = 3 * kMaxUnansweredLookups;
    std::mutex mutex;
    int resolved = 0;
    std::string failure;
    resolve_at_once(kCallers, kDelayedName, 60,
                    [&](uint32_t status, const Addresses& found, const std::string& detail) {
                        std::lock_guard<std::mutex> hold(mutex);
                        if (status == 0 && found)
                            ++resolved;
                        else if (failure.empty())
                            failure = std::to_string(status) + ": " + detail;
                    });
    EXPECT_EQ(resolved, kCallers) << failure;
    EXPECT_LE(delayed.most_at_once(), kMaxUnansweredLookups) << "lookups in the resolver at once";
}

TEST(Turn, OneCallAtATime) {
    Turn turn;
    std::string detail;
    ASSERT_EQ(turn.take(Wait::within(1, nullptr), detail), 0u);
    // The holder asking again would wait for itself: refused at once.
    auto start = Clock::now();
    EXPECT_EQ(turn.take(Wait::within(5, nullptr), detail), 0xC0000194u);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
    // Another thread waits for it: in vain until its deadline, then until it is given back.
    uint32_t in_vain = 0, then = 1;
    std::thread other([&] {
        std::string d;
        in_vain = turn.take(Wait::within(0.2, nullptr), d);
        if ((then = turn.take(Wait::within(5, nullptr), d)) == 0)
            turn.give();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    turn.give();
    other.join();
    EXPECT_EQ(in_vain, 0xC00000B5u);
    EXPECT_EQ(then, 0u);
    ASSERT_EQ(turn.take(Wait::within(1, nullptr), detail), 0u);
    turn.give();
}
