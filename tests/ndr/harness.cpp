// Values to records and back, by walking the rows: the test's own reading of the row format,
// with widths as the row layer gives them, independent of the walkers under test.
#include "tests/ndr/harness.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "librpc/gen_ndr/dorvex/types.h"
#include "librpc/gen_ndr/netlogon/types.h"
#include "librpc/gen_ndr/records/siblings.h"
#include "rows/reading.h"

using kelta::Kind;
using kelta::load;
using kelta::Member;
using kelta::Shape;
using kelta::store;
using kelta::Type;

namespace harness {
namespace {

// Every type the two interfaces register, and every type their members reach: the siblings'
// records that they embed.
const std::vector<const Type*>& described() {
    static const std::vector<const Type*> all = [] {
#define HARNESS_TYPE(T) &::T##_desc,
        std::vector<const Type*> todo = {NETLOGON_DATA_TYPES(HARNESS_TYPE) NETLOGON_OPERATIONS(HARNESS_TYPE)
                                             DORVEX_DATA_TYPES(HARNESS_TYPE) DORVEX_OPERATIONS(HARNESS_TYPE)};
#undef HARNESS_TYPE
        std::vector<const Type*> found;
        while (!todo.empty()) {
            const Type* t = todo.back();
            todo.pop_back();
            if (std::find(found.begin(), found.end(), t) != found.end())
                continue;
            found.push_back(t);
            for (uint16_t i = 0; i < t->count; i++)
                if (t->members[i].type)
                    todo.push_back(t->members[i].type);
        }
        return found;
    }();
    return all;
}

const Member* member_named(const Type* t, const std::string& key) {
    std::string name = key;
    if (t->shape == Shape::operation) {
        if (key == "result")
            name = "out.result";
        else if (key.rfind("in_", 0) == 0)
            name = "in." + key.substr(3);
        else if (key.rfind("out_", 0) == 0)
            name = "out." + key.substr(4);
    }
    for (uint16_t i = 0; i < t->count; i++)
        if (name == t->members[i].name)
            return &t->members[i];
    throw std::runtime_error(std::string(t->name) + " has no member " + key);
}

Member item_of(const Member& m) {
    Member r = m;
    r.kind = m.item;
    r.offset = 0;
    r.count = -1;
    return r;
}

bool is_type(const Type* t, const char* py) {
    return std::strcmp(t->py_name, py) == 0;
}

void parse_sid(const std::string& text, dom_sid* sid) {
    *sid = {};
    unsigned long long rev, auth;
    int n = 0;
    if (std::sscanf(text.c_str(), "S-%llu-%lli%n", &rev, reinterpret_cast<long long*>(&auth), &n) < 2)
        throw std::runtime_error("bad SID " + text);
    sid->sid_rev_num = uint8_t(rev);
    for (int i = 0; i < 6; i++)
        sid->id_auth[i] = uint8_t(auth >> (8 * (5 - i)));
    const char* p = text.c_str() + n;
    while (*p == '-') {
        char* end;
        sid->sub_auths[sid->num_auths++] = uint32_t(std::strtoul(p + 1, &end, 10));
        p = end;
    }
}

void parse_guid(const std::string& text, GUID* g) {
    unsigned a, b, c, d[8];
    if (std::sscanf(text.c_str(), "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &a, &b, &c, &d[0], &d[1], &d[2],
                    &d[3], &d[4], &d[5], &d[6], &d[7]) != 11)
        throw std::runtime_error("bad GUID " + text);
    g->time_low = a;
    g->time_mid = uint16_t(b);
    g->time_hi_and_version = uint16_t(c);
    for (int i = 0; i < 2; i++)
        g->clock_seq[i] = uint8_t(d[i]);
    for (int i = 0; i < 6; i++)
        g->node[i] = uint8_t(d[2 + i]);
}

std::vector<uint8_t> bytes_of(const json::Value& v) {
    if (v.is_object())
        return unhex(json::text(v.at("hex")));
    std::vector<uint8_t> r;
    for (const auto& i : v)
        r.push_back(uint8_t(json::bits(i)));
    return r;
}

void fill_type(void* holder, const Type* t, uint8_t* rec, const json::Value& v);
void fill_member(void* holder, const Type* t, const Member& m, uint8_t* rec, const json::Value& v);

void fill_items(void* holder, const Member& m, uint8_t* base, const json::Value& v) {
    Member item = item_of(m);
    if (item.kind == Kind::u8) {
        auto b = bytes_of(v);
        if (!b.empty())
            std::memcpy(base, b.data(), b.size());
        return;
    }
    for (size_t i = 0; i < v.size(); i++)
        fill_member(holder, nullptr, item, base + i * m.size, v[i]);
}

size_t item_count(const Member& m, const json::Value& v) {
    if (m.item == Kind::u8)
        return bytes_of(v).size();
    return v.size();
}

void fill_union(void* holder, const Type* t, const Member& m, uint8_t* rec, uint8_t* urec,
                const json::Value& v) {
    uint64_t level;
    if (!kelta::member_level(t, rec, m, &level))
        throw std::runtime_error(std::string(m.name) + ": no switch member");
    int slot = kelta::level_slot(m.type, int64_t(level));
    if (slot < 0) {
        if (!v.is_null())
            throw std::runtime_error(std::string(m.name) + ": a value for an empty arm");
        return;
    }
    kelta::mark_arm(urec, slot);
    fill_member(holder, m.type, m.type->members[slot], urec, v);
}

void fill_member(void* holder, const Type* t, const Member& m, uint8_t* rec, const json::Value& v) {
    uint8_t* p = rec + m.offset;
    if (kelta::is_integer_kind(m.kind)) {
        kelta::store_int(m.kind, p, json::bits(v));
        return;
    }
    switch (m.kind) {
    case Kind::text:
        store<const char*>(p, v.is_null() ? nullptr : talloc_strdup(holder, json::text(v).c_str()));
        break;
    case Kind::embedded:
        fill_type(holder, m.type, p, v);
        break;
    case Kind::pointer: {
        if (v.is_null())
            break;
        auto* target = static_cast<uint8_t*>(talloc_zero_size(holder, m.type->size));
        fill_type(target, m.type, target, v);
        store(p, kelta::Ptr<uint8_t>{target, target});
        break;
    }
    case Kind::array: {
        if (v.is_null())
            break;
        size_t n = item_count(m, v);
        auto* items = static_cast<uint8_t*>(talloc_zero_size(holder, n * m.size));
        fill_items(items, m, items, v);
        store(p, items);
        break;
    }
    case Kind::fixed:
        fill_items(holder, m, p, v);
        break;
    case Kind::blob: {
        auto b = bytes_of(v);
        auto* d = static_cast<uint8_t*>(talloc_size(holder, b.size()));
        if (!b.empty())
            std::memcpy(d, b.data(), b.size());
        store(p, kelta::DATA_BLOB{d, b.size()});
        break;
    }
    case Kind::union_:
        fill_union(holder, t, m, rec, p, v);
        break;
    case Kind::intref: {
        if (v.is_null())
            break;
        auto* cell = static_cast<uint8_t*>(talloc_zero_size(holder, 8));
        kelta::store_int(m.item, cell, json::bits(v));
        store(p, cell);
        break;
    }
    case Kind::textcell: {
        auto** cell = static_cast<const char**>(talloc_zero_size(holder, sizeof(char*)));
        if (!v.is_null())
            *cell = talloc_strdup(cell, json::text(v).c_str());
        store(p, cell);
        break;
    }
    case Kind::ptrcell: {
        auto* cell = static_cast<kelta::Ptr<uint8_t>*>(talloc_zero_size(holder, sizeof(kelta::Ptr<uint8_t>)));
        if (!v.is_null()) {
            auto* target = static_cast<uint8_t*>(talloc_zero_size(cell, m.type->size));
            fill_type(target, m.type, target, v);
            *cell = {target, target};
        }
        store(p, cell);
        break;
    }
    case Kind::unionref: {
        // Behind a pointer that may be null inside a structure; a reference in an operation.
        if (v.is_null() && t && t->shape == Shape::structure)
            break;
        auto* urec = static_cast<uint8_t*>(talloc_zero_size(holder, m.type->size));
        fill_union(urec, t, m, rec, urec, v);
        store(p, urec);
        break;
    }
    default:
        throw std::runtime_error(std::string(m.name) + ": kind not handled");
    }
}

void fill_type(void* holder, const Type* t, uint8_t* rec, const json::Value& v) {
    if (is_type(t, "security.dom_sid")) {
        parse_sid(json::text(v.at("text")), reinterpret_cast<dom_sid*>(rec));
        return;
    }
    if (is_type(t, "misc.GUID")) {
        parse_guid(json::text(v.at("text")), reinterpret_cast<GUID*>(rec));
        return;
    }
    fill(holder, t, rec, v);
}

// ---- comparing ------------------------------------------------------------------------------

struct Diff {
    std::vector<std::string> out;
    void add(const std::string& path, const std::string& want, const std::string& got) {
        out.push_back(path + ": want " + want + ", got " + got);
    }
};

std::string sid_str(const dom_sid& s) {
    uint64_t auth = 0;
    for (uint8_t b : s.id_auth)
        auth = auth << 8 | b;
    std::string r = "S-" + std::to_string(s.sid_rev_num) + "-" + std::to_string(auth);
    for (unsigned i = 0; i < s.num_auths && i < 15; i++)
        r += "-" + std::to_string(s.sub_auths[i]);
    return r;
}

std::string guid_str(const GUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(g.time_low),
                  unsigned(g.time_mid), unsigned(g.time_hi_and_version), g.clock_seq[0], g.clock_seq[1],
                  g.node[0], g.node[1], g.node[2], g.node[3], g.node[4], g.node[5]);
    return buf;
}

std::string num(uint64_t v) {
    return std::to_string(v);
}

void cmp_type(Diff& d, const std::string& path, const Type* t, const uint8_t* rec, const json::Value& v);
void cmp_member(Diff& d, const std::string& path, const Type* t, const Member& m, const uint8_t* rec,
                const json::Value& v);

void cmp_items(Diff& d, const std::string& path, const Member& m, const uint8_t* base, size_t held,
               const json::Value& v) {
    Member item = item_of(m);
    if (item.kind == Kind::u8) {
        auto want = bytes_of(v);
        std::string got = hex(base, held);
        if (hex(want.data(), want.size()) != got)
            d.add(path, hex(want.data(), want.size()), got);
        return;
    }
    if (held != v.size()) {
        d.add(path, num(v.size()) + " items", num(held));
        return;
    }
    for (size_t i = 0; i < held; i++)
        cmp_member(d, path + "[" + num(i) + "]", nullptr, item, base + i * m.size, v[i]);
}

void cmp_union(Diff& d, const std::string& path, const Member& m, const uint8_t* urec, const json::Value& v) {
    int arm = kelta::held_arm(m.type, urec);
    if (arm == kelta::kConflict) {
        d.add(path, "one arm", "more than one");
        return;
    }
    if (arm < 0) {
        if (!v.is_null())
            d.add(path, "an arm", "none");
        return;
    }
    cmp_member(d, path, m.type, m.type->members[arm], urec, v);
}

void cmp_member(Diff& d, const std::string& path, const Type* t, const Member& m, const uint8_t* rec,
                const json::Value& v) {
    const uint8_t* p = rec + m.offset;
    if (kelta::is_integer_kind(m.kind)) {
        uint64_t got = kelta::load_int(m.kind, p), want = json::bits(v);
        if (m.kind != Kind::i32)
            want &= kelta::storage_max(m.kind);
        if (got != want)
            d.add(path, num(want), num(got));
        return;
    }
    switch (m.kind) {
    case Kind::text: {
        auto s = load<const char*>(p);
        if (v.is_null() != !s || (s && json::text(v) != s))
            d.add(path, v.is_null() ? "null" : '"' + json::text(v) + '"',
                  s ? '"' + std::string(s) + '"' : "null");
        break;
    }
    case Kind::embedded:
        cmp_type(d, path, m.type, p, v);
        break;
    case Kind::pointer: {
        auto target = load<const uint8_t*>(p);
        if (v.is_null() != !target)
            d.add(path, v.is_null() ? "null" : "a target", target ? "a target" : "null");
        else if (target)
            cmp_type(d, path, m.type, target, v);
        break;
    }
    case Kind::array: {
        auto items = load<const uint8_t*>(p);
        if (v.is_null() != !items)
            d.add(path, v.is_null() ? "null" : "items", items ? "items" : "null");
        else if (items)
            cmp_items(d, path, m, items, talloc_get_size(items) / m.size, v);
        break;
    }
    case Kind::fixed:
        cmp_items(d, path, m, p, m.extent, v);
        break;
    case Kind::blob: {
        auto b = load<kelta::DATA_BLOB>(p);
        auto want = bytes_of(v);
        if (hex(b.data, b.length) != hex(want.data(), want.size()))
            d.add(path, hex(want.data(), want.size()), hex(b.data, b.length));
        break;
    }
    case Kind::union_:
        cmp_union(d, path, m, p, v);
        break;
    case Kind::intref: {
        auto cell = load<const uint8_t*>(p);
        if (v.is_null() != !cell)
            d.add(path, v.is_null() ? "null" : num(json::bits(v)), cell ? "a cell" : "null");
        else if (cell && kelta::load_int(m.item, cell) != (json::bits(v) & kelta::storage_max(m.item)))
            d.add(path, num(json::bits(v)), num(kelta::load_int(m.item, cell)));
        break;
    }
    case Kind::textcell: {
        auto cell = load<const char* const*>(p);
        const char* s = cell ? *cell : nullptr;
        if (v.is_null() != !s || (s && json::text(v) != s))
            d.add(path, v.is_null() ? "null" : '"' + json::text(v) + '"',
                  s ? '"' + std::string(s) + '"' : "null");
        break;
    }
    case Kind::ptrcell: {
        auto cell = load<const kelta::Ptr<uint8_t>*>(p);
        const uint8_t* target = cell ? cell->p : nullptr;
        if (v.is_null() != !target)
            d.add(path, v.is_null() ? "null" : "a target", target ? "a target" : "null");
        else if (target)
            cmp_type(d, path, m.type, target, v);
        break;
    }
    case Kind::unionref: {
        auto urec = load<const uint8_t*>(p);
        if (!urec && !(v.is_null() && t && t->shape == Shape::structure))
            d.add(path, "a union", "null");
        else if (urec && v.is_null() && t && t->shape == Shape::structure)
            d.add(path, "null", "a union");
        else if (!urec)
            break;
        else
            cmp_union(d, path, m, urec, v);
        break;
    }
    default:
        d.add(path, "a kind the harness knows", "?");
    }
}

void cmp_type(Diff& d, const std::string& path, const Type* t, const uint8_t* rec, const json::Value& v) {
    if (is_type(t, "security.dom_sid")) {
        std::string got = sid_str(*reinterpret_cast<const dom_sid*>(rec));
        if (got != json::text(v.at("text")))
            d.add(path, json::text(v.at("text")), got);
        return;
    }
    if (is_type(t, "misc.GUID")) {
        std::string got = guid_str(*reinterpret_cast<const GUID*>(rec));
        if (got != json::text(v.at("text")))
            d.add(path, json::text(v.at("text")), got);
        return;
    }
    for (const auto& [key, val] : v.items()) {
        if (key == "@")
            continue;
        cmp_member(d, path + "." + key, t, *member_named(t, key), rec, val);
    }
}

// ---- ownership ------------------------------------------------------------------------------

struct Owners {
    std::vector<std::string> out;
    void expect(const std::string& path, const void* p, const void* holder) {
        if (p && talloc_parent(p) != holder)
            out.push_back(path + ": allocation does not hang under the allocation holding its pointer");
    }
};

void own_type(Owners& o, const std::string& path, const Type* t, const uint8_t* rec, const void* holder);

void own_member(Owners& o, const std::string& path, const Member& m, const uint8_t* rec, const void* holder) {
    const uint8_t* p = rec + m.offset;
    switch (m.kind) {
    case Kind::text:
        o.expect(path, load<const char*>(p), holder);
        break;
    case Kind::embedded:
        own_type(o, path, m.type, p, holder);
        break;
    case Kind::pointer: {
        auto ptr = load<kelta::Ptr<uint8_t>>(p);
        if (!ptr.p)
            break;
        o.expect(path, ptr.p, holder);
        if (ptr.owner != ptr.p)
            o.out.push_back(path + ": Ptr.owner is not its target's allocation");
        own_type(o, path, m.type, ptr.p, ptr.p);
        break;
    }
    case Kind::array: {
        auto items = load<const uint8_t*>(p);
        if (!items)
            break;
        o.expect(path, items, holder);
        size_t n = talloc_get_size(items) / m.size;
        Member item = item_of(m);
        for (size_t i = 0; i < n; i++)
            own_member(o, path + "[" + num(i) + "]", item, items + i * m.size, items);
        break;
    }
    case Kind::fixed: {
        Member item = item_of(m);
        for (size_t i = 0; i < m.extent; i++)
            own_member(o, path + "[" + num(i) + "]", item, p + i * m.size, holder);
        break;
    }
    case Kind::blob:
        o.expect(path, load<kelta::DATA_BLOB>(p).data, holder);
        break;
    case Kind::union_:
        // Each arm has a slot of its own, and whatever any slot points to must be owned.
        own_type(o, path, m.type, p, holder);
        break;
    case Kind::intref:
        o.expect(path, load<const void*>(p), holder);
        break;
    case Kind::textcell: {
        auto cell = load<const char* const*>(p);
        o.expect(path, cell, holder);
        if (cell)
            o.expect(path, *cell, cell);
        break;
    }
    case Kind::ptrcell: {
        auto cell = load<const kelta::Ptr<uint8_t>*>(p);
        o.expect(path, cell, holder);
        if (cell && cell->p) {
            o.expect(path, cell->p, cell);
            own_type(o, path, m.type, cell->p, cell->p);
        }
        break;
    }
    case Kind::unionref: {
        auto urec = load<const uint8_t*>(p);
        o.expect(path, urec, holder);
        if (urec)
            own_type(o, path, m.type, urec, urec);
        break;
    }
    default:
        break;
    }
}

void own_type(Owners& o, const std::string& path, const Type* t, const uint8_t* rec, const void* holder) {
    for (uint16_t i = 0; i < t->count; i++)
        own_member(o, path + "." + t->members[i].name, t->members[i], rec, holder);
}

} // namespace

const Type* find_type(const std::string& py_name) {
    for (const Type* t : described())
        if (py_name == t->py_name)
            return t;
    return nullptr;
}

std::vector<uint8_t> unhex(const std::string& h) {
    std::vector<uint8_t> r;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        r.push_back(uint8_t(std::stoul(h.substr(i, 2), nullptr, 16)));
    return r;
}

std::string hex(const uint8_t* p, size_t n) {
    std::string r;
    char buf[3];
    for (size_t i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        r += buf;
    }
    return r;
}

void fill(void* holder, const Type* t, uint8_t* rec, const json::Value& values,
          bool (*accept)(const std::string& key)) {
    for (const auto& [key, v] : values.items()) {
        if (key == "@" || (accept && !accept(key)))
            continue;
        fill_member(holder, t, *member_named(t, key), rec, v);
    }
}

std::vector<std::string> compare(const Type* t, const uint8_t* rec, const json::Value& values) {
    Diff d;
    cmp_type(d, t->name, t, rec, values);
    return d.out;
}

std::vector<std::string> check_owners(const Type* t, const uint8_t* rec, const void* owner) {
    Owners o;
    own_type(o, t->name, t, rec, owner);
    return o.out;
}

} // namespace harness
