// Wire forms of the sibling interfaces' records that depart from the rules.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "host/ndr/walk.h"
#include "librpc/gen_ndr/records/texts.h"

using namespace kelta;
using namespace kelta::ndr;

namespace {

unsigned align4(bool) {
    return 4;
}

// ---- dom_sid: revision, count, 6-byte authority (most significant first), sub-authorities --

int push_sid(ndr_push* ndr, const uint8_t* rec, unsigned phases) {
    if (!(phases & SCALARS))
        return NDR_ERR_SUCCESS;
    const auto* sid = reinterpret_cast<const dom_sid*>(rec);
    if (sid->num_auths > 15)
        return PUSH_ERR(ndr, NDR_ERR_RANGE, "dom_sid: %u sub-authorities", sid->num_auths);
    NDR_CHECK(push_uint(ndr, 1, sid->sid_rev_num));
    NDR_CHECK(push_uint(ndr, 1, sid->num_auths));
    NDR_CHECK(push_bytes(ndr, sid->id_auth, 6));
    for (unsigned i = 0; i < sid->num_auths; i++)
        NDR_CHECK(push_uint(ndr, 4, sid->sub_auths[i]));
    return NDR_ERR_SUCCESS;
}

int pull_sid(ndr_pull* ndr, uint8_t* rec, void*, unsigned phases) {
    if (!(phases & SCALARS))
        return NDR_ERR_SUCCESS;
    auto* sid = reinterpret_cast<dom_sid*>(rec);
    // Nearly always little-endian at a word boundary, the whole SID there: copied at once.
    // Anything else reads it piece by piece, refusing as it must.
    uint32_t at = ndr->offset;
    const uint8_t* p = ndr->data + at;
    if (fast_order(ndr->flags) && !(at & 3) && 8 <= pull_left(ndr) && p[1] <= 15 &&
        8 + 4 * uint32_t(p[1]) <= pull_left(ndr)) {
        sid->sid_rev_num = p[0];
        std::memcpy(sid->id_auth, p + 2, 6);
        std::memcpy(sid->sub_auths, p + 8, 4 * size_t(p[1]));
        sid->num_auths = p[1];
        pull_advance(ndr, 8 + 4 * uint32_t(p[1]));
        return NDR_ERR_SUCCESS;
    }
    uint64_t rev, n;
    NDR_CHECK(pull_uint(ndr, 1, &rev));
    NDR_CHECK(pull_uint(ndr, 1, &n));
    if (n > 15)
        return PULL_ERR(ndr, NDR_ERR_RANGE, "dom_sid: %u sub-authorities", unsigned(n));
    const uint8_t* auth;
    NDR_CHECK(pull_bytes(ndr, 6, &auth));
    NDR_CHECK(pull_need(ndr, 4 * n));
    sid->sid_rev_num = uint8_t(rev);
    std::memcpy(sid->id_auth, auth, 6);
    for (unsigned i = 0; i < n; i++) {
        uint64_t v;
        NDR_CHECK(pull_uint(ndr, 4, &v));
        sid->sub_auths[i] = uint32_t(v);
        sid->num_auths = uint8_t(i + 1);
    }
    sid->num_auths = uint8_t(n);
    return NDR_ERR_SUCCESS;
}

bool print_sid(std::string& out, const uint8_t* rec) {
    out = sid_to_text(*reinterpret_cast<const dom_sid*>(rec));
    return true;
}

uint32_t sid_auths(const uint8_t* rec) {
    return reinterpret_cast<const dom_sid*>(rec)->num_auths;
}

bool print_guid(std::string& out, const uint8_t* rec) {
    out = guid_to_text(*reinterpret_cast<const GUID*>(rec));
    return true;
}

// ---- lsa_String, lsa_StringLarge: length and size in bytes, then a varying array of units
// without NUL. The large form states one more unit of size and maximum for a text.

int push_counted(ndr_push* ndr, const uint8_t* rec, unsigned phases, bool large) {
    auto s = load<const char*>(rec);
    size_t most = large ? 32766u : 32767u, n = 0;
    uint64_t extra = (s && large) ? 1 : 0;
    if (phases & SCALARS) {
        if (s)
            NDR_CHECK(keep_text_units(ndr, rec, s, "counted string", &n));
        if (n <= most) {
            uint32_t at = ndr->offset;
            // Nearly always little-endian NDR at a word boundary with room: the eight bytes at
            // once. Anything else writes them one by one, aligning and growing as it must.
            if (fast_order(ndr->flags) && !is64(ndr->flags) && !(at & 3) && 8 <= ndr->alloc_size - at) {
                store_le(ndr->data + at, 2, 2 * n);
                store_le(ndr->data + at + 2, 2, 2 * (n + extra));
                store_le(ndr->data + at + 4, 4, next_referent(ndr, s));
                ndr->offset = at + 8;
            } else {
                NDR_CHECK(push_uint(ndr, 2, 2 * n));
                NDR_CHECK(push_uint(ndr, 2, 2 * (n + extra)));
                NDR_CHECK(push_referent(ndr, s));
            }
        }
    }
    if ((phases & BUFFERS) && s && n <= most)
        NDR_CHECK(push_kept_text(ndr, rec, s, unsigned(extra), "counted string", &n));
    if (n > most)
        return PUSH_ERR(ndr, NDR_ERR_STRING, "counted string: %zu units too long for 16-bit lengths", n);
    return NDR_ERR_SUCCESS;
}
int push_string(ndr_push* ndr, const uint8_t* rec, unsigned phases) {
    return push_counted(ndr, rec, phases, false);
}
int push_string_large(ndr_push* ndr, const uint8_t* rec, unsigned phases) {
    return push_counted(ndr, rec, phases, true);
}

// The pointer stays null until its text is read: the length that the first phase read, kept
// for the second, marks the text as present, so no placeholder is made for it.
int pull_counted(ndr_pull* ndr, uint8_t* rec, void* holder, unsigned phases) {
    if (phases & SCALARS) {
        uint64_t len, size, id;
        uint32_t at = ndr->offset;
        // Nearly always little-endian NDR at a word boundary, the eight bytes there: read at
        // once. Anything else reads them one by one, refusing as it must.
        if (fast_order(ndr->flags) && !is64(ndr->flags) && !(at & 3) && 8 <= pull_left(ndr)) {
            len = load_le(ndr->data + at, 2);
            id = load_le(ndr->data + at + 4, 4);
            pull_advance(ndr, 8);
        } else {
            NDR_CHECK(pull_uint(ndr, 2, &len));
            NDR_CHECK(pull_uint(ndr, 2, &size));
            NDR_CHECK(pull_word(ndr, &id));
        }
        store<const char*>(rec, nullptr);
        if (id)
            NDR_CHECK(mark_put(ndr, rec, len));
    }
    if (phases & BUFFERS) {
        uint64_t len;
        if (!mark_take(ndr, rec, &len))
            return NDR_ERR_SUCCESS;
        const char* t;
        NDR_CHECK(pull_counted_text(ndr, holder, len, "counted string", &t));
        store<const char*>(rec, t);
    }
    return NDR_ERR_SUCCESS;
}

bool print_counted(std::string& out, const uint8_t* rec) {
    out = quoted_text(load<const char*>(rec));
    return true;
}

// The row of a form's array, whose count rule the walker's own count functions read.
template <class T> const Member& array_row(uint32_t offset) {
    return *row_at(type_of<T>(), offset);
}

// The items a form's varying array sends and the count its record gives on reading: the
// walker's rules, so a form and the rows agree on what a null array or a count means.
template <class T> int send_count(ndr_push* ndr, const uint8_t* rec, uint32_t offset, size_t* n) {
    return push_count(ndr, type_of<T>(), array_row<T>(offset), rec, false, n);
}
template <class T> uint64_t read_count(const uint8_t* rec, uint32_t offset) {
    uint64_t n = 0;
    member_count(type_of<T>(), rec, array_row<T>(offset), &n);
    return n;
}

// ---- lsa_BinaryString: length twice, then a varying array of length/2 16-bit words ----------

constexpr uint32_t kWords = offsetof(lsa_BinaryString, words);

int push_binary(ndr_push* ndr, const uint8_t* rec, unsigned phases) {
    const auto* b = reinterpret_cast<const lsa_BinaryString*>(rec);
    size_t n;
    NDR_CHECK(send_count<lsa_BinaryString>(ndr, rec, kWords, &n));
    if (phases & SCALARS) {
        NDR_CHECK(push_uint(ndr, 2, b->length));
        NDR_CHECK(push_uint(ndr, 2, b->length));
        NDR_CHECK(push_referent(ndr, b->words.p));
    }
    if ((phases & BUFFERS) && b->words.p) {
        NDR_CHECK(push_varying_words(ndr, n, n));
        for (size_t i = 0; i < n; i++)
            NDR_CHECK(push_uint(ndr, 2, b->words.p[i]));
    }
    return NDR_ERR_SUCCESS;
}

// A placeholder of no items for a pointer read with the record, replaced with its target.
int placeholder(ndr_pull* ndr, void* holder, void** slot) {
    return pull_alloc(ndr, holder, 0, "array", slot);
}

// The items of a varying byte or word array whose count its record gives.
int pull_varying_items(ndr_pull* ndr, const char* name, uint64_t want, unsigned width, void* holder,
                       void** slot) {
    uint32_t max, n;
    NDR_CHECK(pull_varying(ndr, name, &max, &n));
    if (n != want)
        return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: %u items where the record says %llu", name, n,
                        (unsigned long long)want);
    NDR_CHECK(pull_need(ndr, uint64_t(n) * width));
    uint8_t* items;
    NDR_CHECK(pull_alloc(ndr, holder, uint64_t(n) * width, name, &items));
    pull_release(ndr, *slot);
    *slot = items;
    for (uint32_t i = 0; i < n; i++) {
        uint64_t v;
        NDR_CHECK(pull_uint(ndr, width, &v));
        if (width == 2)
            store<uint16_t>(items + 2 * i, uint16_t(v));
        else
            items[i] = uint8_t(v);
    }
    return NDR_ERR_SUCCESS;
}

int pull_binary(ndr_pull* ndr, uint8_t* rec, void* holder, unsigned phases) {
    auto* b = reinterpret_cast<lsa_BinaryString*>(rec);
    if (phases & SCALARS) {
        uint64_t len, size, id;
        NDR_CHECK(pull_uint(ndr, 2, &len));
        NDR_CHECK(pull_uint(ndr, 2, &size));
        NDR_CHECK(pull_word(ndr, &id));
        b->length = uint16_t(len);
        if (id)
            NDR_CHECK(placeholder(ndr, holder, reinterpret_cast<void**>(&b->words.p)));
    }
    if ((phases & BUFFERS) && b->words.p)
        return pull_varying_items(ndr, "lsa_BinaryString", read_count<lsa_BinaryString>(rec, kWords), 2,
                                  holder, reinterpret_cast<void**>(&b->words.p));
    return NDR_ERR_SUCCESS;
}

// ---- samr_LogonHours: a varying array of (units + 7) / 8 bytes, maximum 1260 ----------------

constexpr uint32_t kHoursMax = 1260;
constexpr uint32_t kHours = offsetof(samr_LogonHours, hours);

int push_hours(ndr_push* ndr, const uint8_t* rec, unsigned phases) {
    const auto* h = reinterpret_cast<const samr_LogonHours*>(rec);
    size_t n;
    NDR_CHECK(send_count<samr_LogonHours>(ndr, rec, kHours, &n));
    if (phases & SCALARS) {
        NDR_CHECK(push_uint(ndr, 2, h->units_per_week));
        NDR_CHECK(push_referent(ndr, h->hours.p));
    }
    if ((phases & BUFFERS) && h->hours.p) {
        if (n > kHoursMax)
            return PUSH_ERR(ndr, NDR_ERR_LENGTH, "samr_LogonHours: %zu bytes above %u", n, kHoursMax);
        NDR_CHECK(push_varying_words(ndr, kHoursMax, n));
        NDR_CHECK(push_bytes(ndr, h->hours.p, n));
    }
    return NDR_ERR_SUCCESS;
}

int pull_hours(ndr_pull* ndr, uint8_t* rec, void* holder, unsigned phases) {
    auto* h = reinterpret_cast<samr_LogonHours*>(rec);
    if (phases & SCALARS) {
        uint64_t units, id;
        NDR_CHECK(pull_uint(ndr, 2, &units));
        NDR_CHECK(pull_word(ndr, &id));
        h->units_per_week = uint16_t(units);
        if (id)
            NDR_CHECK(placeholder(ndr, holder, reinterpret_cast<void**>(&h->hours.p)));
    }
    if ((phases & BUFFERS) && h->hours.p)
        return pull_varying_items(ndr, "samr_LogonHours", read_count<samr_LogonHours>(rec, kHours), 1, holder,
                                  reinterpret_cast<void**>(&h->hours.p));
    return NDR_ERR_SUCCESS;
}

} // namespace

const WireForm dom_sid_form{.align = align4,
                            .push = push_sid,
                            .pull = pull_sid,
                            .print = print_sid,
                            .min_wire = 8,
                            .conformance = sid_auths,
                            .max_conformance = 15};
const WireForm GUID_form{.align = align4, .print = print_guid, .min_wire = 16};
const WireForm lsa_String_form{.push = push_string, .pull = pull_counted, .print = print_counted};
const WireForm lsa_StringLarge_form{.push = push_string_large, .pull = pull_counted, .print = print_counted};
const WireForm lsa_BinaryString_form{.push = push_binary, .pull = pull_binary};
const WireForm samr_LogonHours_form{.push = push_hours, .pull = pull_hours};
