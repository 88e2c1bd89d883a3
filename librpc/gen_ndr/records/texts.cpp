#include "librpc/gen_ndr/records/texts.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelta {

bool guid_from_text(const char* text, GUID& out) {
    unsigned v[11];
    int used = 0;
    if (strlen(text) != 36 ||
        sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
               &v[6], &v[7], &v[8], &v[9], &v[10], &used) != 11 ||
        used != 36)
        return false;
    for (const char* p = text; *p; ++p)
        if (!(isxdigit(uint8_t(*p)) || *p == '-'))
            return false;
    out.time_low = v[0];
    out.time_mid = uint16_t(v[1]);
    out.time_hi_and_version = uint16_t(v[2]);
    out.clock_seq[0] = uint8_t(v[3]);
    out.clock_seq[1] = uint8_t(v[4]);
    for (int i = 0; i < 6; ++i)
        out.node[i] = uint8_t(v[5 + i]);
    return true;
}

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes the low `digits` hexadecimal digits of v at p, lower case; returns the end. Texts of
// identifiers are made for every value read, so no formatted printing.
char* put_hex(char* p, uint64_t v, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        *p++ = kHexDigits[(v >> shift) & 0xF];
    return p;
}

} // namespace

std::string guid_to_text(const GUID& g) {
    char buf[36];
    char* p = put_hex(buf, g.time_low, 8);
    *p++ = '-';
    p = put_hex(p, g.time_mid, 4);
    *p++ = '-';
    p = put_hex(p, g.time_hi_and_version, 4);
    *p++ = '-';
    p = put_hex(p, g.clock_seq[0], 2);
    p = put_hex(p, g.clock_seq[1], 2);
    *p++ = '-';
    for (uint8_t b : g.node)
        p = put_hex(p, b, 2);
    return std::string(buf, size_t(p - buf));
}

// "S-<revision>-<authority>(-<sub-authority>)*": at most 15 sub-authorities, each 32-bit,
// the authority at most 48 bits (in hex as 0x... when it does not fit 32 bits).
bool sid_from_text(const char* text, dom_sid& out) {
    out = dom_sid{};
    if (strncmp(text, "S-", 2) != 0 && strncmp(text, "s-", 2) != 0)
        return false;
    const char* p = text + 2;
    auto number = [&p](uint64_t max, uint64_t& v) {
        char* end;
        if (!isdigit(uint8_t(*p)))
            return false;
        errno = 0;
        bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
        v = strtoull(p, &end, hex ? 16 : 10);
        if (errno || v > max || end == p)
            return false;
        p = end;
        return true;
    };
    uint64_t rev, auth, sub;
    if (!number(255, rev) || *p++ != '-' || !number(0xFFFFFFFFFFFFull, auth))
        return false;
    out.sid_rev_num = uint8_t(rev);
    for (int i = 0; i < 6; ++i)
        out.id_auth[i] = uint8_t(auth >> (8 * (5 - i)));
    while (*p) {
        if (*p++ != '-' || out.num_auths == 15 || !number(0xFFFFFFFFu, sub))
            return false;
        out.sub_auths[out.num_auths++] = uint32_t(sub);
    }
    return true;
}

namespace {

// Writes v in decimal at p; returns the end.
char* put_decimal(char* p, uint64_t v) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        *p++ = digits[--n];
    return p;
}

} // namespace

std::string sid_to_text(const dom_sid& s) {
    uint64_t auth = 0;
    for (int i = 0; i < 6; ++i)
        auth = (auth << 8) | s.id_auth[i];
    // "S-255-0x" and 12 digits, then up to 15 of "-4294967295".
    char buf[24 + 15 * 11];
    char* p = buf;
    *p++ = 'S';
    *p++ = '-';
    p = put_decimal(p, s.sid_rev_num);
    *p++ = '-';
    if (auth >> 32) {
        *p++ = '0';
        *p++ = 'x';
        p = put_hex(p, auth, 12);
    } else {
        p = put_decimal(p, auth);
    }
    for (int i = 0; i < s.num_auths && i < 15; ++i) {
        *p++ = '-';
        p = put_decimal(p, s.sub_auths[i]);
    }
    return std::string(buf, size_t(p - buf));
}

} // namespace kelta
