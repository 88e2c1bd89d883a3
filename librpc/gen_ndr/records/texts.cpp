#include "librpc/gen_ndr/records/texts.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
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

std::string guid_to_text(const GUID& g) {
    char buf[40];
    snprintf(buf, sizeof buf, "%08" PRIx32 "-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.time_low,
             g.time_mid, g.time_hi_and_version, g.clock_seq[0], g.clock_seq[1], g.node[0], g.node[1],
             g.node[2], g.node[3], g.node[4], g.node[5]);
    return buf;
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

std::string sid_to_text(const dom_sid& s) {
    uint64_t auth = 0;
    for (int i = 0; i < 6; ++i)
        auth = (auth << 8) | s.id_auth[i];
    char buf[32];
    if (auth >> 32)
        snprintf(buf, sizeof buf, "S-%u-0x%012" PRIx64, s.sid_rev_num, auth);
    else
        snprintf(buf, sizeof buf, "S-%u-%" PRIu64, s.sid_rev_num, auth);
    std::string out = buf;
    for (int i = 0; i < s.num_auths && i < 15; ++i)
        out += "-" + std::to_string(s.sub_auths[i]);
    return out;
}

} // namespace kelta
