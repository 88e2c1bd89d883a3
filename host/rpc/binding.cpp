#include "binding.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace kelta::rpc {
namespace {

constexpr std::string_view kTransport = "ncacn_ip_tcp:";
constexpr const char* kForms = "accepted forms: ncacn_ip_tcp:HOST, ncacn_ip_tcp:HOST[PORT], "
                               "ncacn_ip_tcp:HOST[PORT,timeout=SECONDS], ncacn_ip_tcp:HOST[timeout=SECONDS]; "
                               "HOST is a name, an IPv4 address or a bare IPv6 address without brackets, "
                               "PORT is 1 to 65535, SECONDS is above 0 and at most 86400";
constexpr const char* kNoAuth = "this client does not authenticate, sign or seal";
constexpr double kMaxTimeout = 86400.0; // keeps deadline arithmetic far from overflow

bool fail(std::string& error, std::string_view what) {
    error = std::string(what) + " (" + kForms + ")";
    return false;
}

// Where host `h` breaks the form of a host name or address (1 for its first character), or
// 0 where it holds. A '%' may only part an IPv6 address (one that holds a ':') from its zone.
size_t bad_host_character(std::string_view h) {
    const size_t zone = h.find('%');
    for (size_t i = 0; i < h.size(); ++i) {
        const unsigned char c = h[i];
        const bool zone_mark =
            i == zone && i + 1 < h.size() && h.substr(0, i).find(':') != std::string_view::npos;
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && !(c == ':' && i < zone) && !zone_mark)
            return i + 1;
    }
    return 0;
}

// The transports a binding string may name besides this one: only these are quoted back.
bool known_transport(std::string_view t) {
    for (std::string_view known : {"ncacn_np", "ncacn_http", "ncalrpc", "ncadg_ip_udp"})
        if (t == known)
            return true;
    return false;
}

// "option 2": options are named by their place, since what is written there may be a secret.
std::string option_at(size_t i) {
    return "option " + std::to_string(i + 1);
}

bool parse_port(std::string_view s, int& port) {
    if (s.empty() || s.size() > 5)
        return false;
    for (unsigned char c : s)
        if (!std::isdigit(c))
            return false;
    std::from_chars(s.data(), s.data() + s.size(), port);
    return port >= 1 && port <= 65535;
}

bool parse_seconds(std::string_view s, double& seconds) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seconds);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(seconds) && seconds > 0 &&
           seconds <= kMaxTimeout;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

SyntaxId syntax_from_text(const char* guid_text, uint32_t version) {
    std::string_view t(guid_text);
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
        throw std::invalid_argument("malformed GUID text");
    uint8_t text_order[16];
    size_t n = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '-')
            continue;
        int hi = hex_value(t[i]), lo = hex_value(t[i + 1]);
        if (hi < 0 || lo < 0)
            throw std::invalid_argument("malformed GUID text");
        text_order[n++] = static_cast<uint8_t>(hi << 4 | lo);
        ++i;
    }
    // The 4-, 2- and 2-byte fields travel as little-endian numbers; the last 8
    // bytes travel as written.
    static constexpr int kWireFromText[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    SyntaxId id{};
    for (int i = 0; i < 16; ++i)
        id.uuid[i] = text_order[kWireFromText[i]];
    id.version = version;
    return id;
}

bool parse_binding(std::string_view text, Binding& out, std::string& error) {
    // A binding string may carry a secret anywhere (a password in the host, a port or an
    // option), so a message names the place and what is wrong there, and quotes only words
    // it knows: a transport's name and "timeout".
    if (!text.starts_with(kTransport)) {
        const size_t colon = text.substr(0, text.find('[')).find(':');
        if (colon == 0 || colon == std::string_view::npos)
            return fail(error, "not a binding string: no transport before a ':'");
        const std::string_view transport = text.substr(0, colon);
        const std::string which =
            known_transport(transport) ? "transport '" + std::string(transport) + "'" : "the transport";
        return fail(error, which + " is not supported; only ncacn_ip_tcp is, and " + kNoAuth);
    }
    std::string_view rest = text.substr(kTransport.size());
    size_t open = rest.find('[');
    std::string_view host = rest.substr(0, open);
    if (host.empty())
        return fail(error, "the host is empty");
    if (host.size() > 255)
        return fail(error, "the host is longer than 255 characters");
    if (size_t at = bad_host_character(host))
        return fail(error, "the host is not a host name or address: its character " + std::to_string(at) +
                               " has no place in one");
    Binding b;
    b.host = std::string(host);
    if (open != std::string_view::npos) {
        std::string_view options = rest.substr(open + 1);
        if (options.empty() || options.back() != ']')
            return fail(error, "the options after '[' must end with ']'");
        options.remove_suffix(1);
        if (options.find_first_of("[]") != std::string_view::npos)
            return fail(error, "brackets inside the options");
        bool have_timeout = false;
        for (size_t i = 0;; ++i) {
            size_t comma = options.find(',');
            std::string_view item = options.substr(0, comma);
            size_t equals = item.find('=');
            if (item.empty())
                return fail(error, option_at(i) + " is empty");
            if (equals == std::string_view::npos && std::isdigit(static_cast<unsigned char>(item[0]))) {
                if (i != 0)
                    return fail(error, option_at(i) + " looks like a port, which may only stand first");
                if (!parse_port(item, b.port))
                    return fail(error, "the port is not a valid PORT");
            } else if (item.substr(0, equals) == "timeout") {
                if (have_timeout)
                    return fail(error, option_at(i) + ": timeout given twice");
                if (equals == std::string_view::npos || !parse_seconds(item.substr(equals + 1), b.timeout))
                    return fail(error, option_at(i) + ": timeout is not a valid SECONDS");
                have_timeout = true;
            } else {
                return fail(error, option_at(i) + " is not supported: only the port and timeout= are, and " +
                                       kNoAuth);
            }
            if (comma == std::string_view::npos)
                break;
            options.remove_prefix(comma + 1);
        }
    }
    out = std::move(b);
    return true;
}

} // namespace kelta::rpc
