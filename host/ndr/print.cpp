// Printing: an indented tree, one member a line. Texts are quoted (bytes that are not UTF-8
// escaped, so the text is always valid UTF-8), SIDs and GUIDs shown as their text, byte arrays
// as hex, secrets as <redacted>. Arrays are never read beyond what their allocation holds,
// whatever the count member says.
#include <utf8.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <tuple>
#include <algorithm>
#include <new>
#include <stdexcept>

#include "host/ndr/walk.h"
#include "host/status/status.h"

namespace kelta::ndr {
namespace {

constexpr const char* kRedacted = "<redacted>";

// A record that packing refuses in a way printing must share (a union whose level has no arm,
// or that holds another arm than its level's): printing stops with packing's error code.
struct Refused {
    int code;
};

// The arm a union shows as printing shows it: refused where packing refuses it.
int printed_arm(int slot) {
    if (slot == kNoArm)
        throw Refused{NDR_ERR_BAD_SWITCH};
    if (slot == kConflict)
        throw Refused{NDR_ERR_UNION_ARM};
    return slot;
}

struct Printer {
    std::string out;
    unsigned indent = 0;
    void line(std::string_view name, std::string_view value) {
        out.append(size_t(indent) * 4, ' ');
        out.append(name);
        out.append(": ");
        out.append(value);
        out.push_back('\n');
    }
};

std::string int_text(Kind k, uint64_t v) {
    char buf[64];
    switch (k) {
    case Kind::i32:
    case Kind::i64:
        std::snprintf(buf, sizeof buf, "%" PRId64, int64_t(v));
        break;
    case Kind::ntstatus: {
        const char* name = nt_status_name(uint32_t(v));
        std::snprintf(buf, sizeof buf, "0x%08" PRIx32 " (%s)", uint32_t(v), name ? name : "unknown");
        break;
    }
    case Kind::werror:
        std::snprintf(buf, sizeof buf, "0x%08" PRIx32 " (%s)", uint32_t(v), win_errstr(uint32_t(v)));
        break;
    default:
        if (v >= 10)
            std::snprintf(buf, sizeof buf, "%" PRIu64 " (0x%" PRIx64 ")", v, v);
        else
            std::snprintf(buf, sizeof buf, "%" PRIu64, v);
    }
    return buf;
}

void escape_byte(std::string& r, unsigned char u) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", u);
    r += buf;
}

// A text as printed: quoted, with quotes and backslashes escaped and control bytes as \xNN.
// A text may hold bytes that are not UTF-8 (a peer's UTF-8 text, bytes written to a text
// member), and printing never fails on what a record holds: each byte outside a valid UTF-8
// sequence is shown as \xNN too, so the printed text is always valid UTF-8.
std::string quoted(const char* s) {
    if (!s)
        return "NULL";
    std::string_view text = s;
    std::string r = "\"";
    for (auto at = text.begin(); at != text.end();) {
        auto bad = utf8::find_invalid(at, text.end());
        for (; at != bad; at++) {
            auto u = static_cast<unsigned char>(*at);
            if (u == '"' || u == '\\') {
                r += '\\';
                r += char(u);
            } else if (u < 0x20 || u == 0x7f) {
                escape_byte(r, u);
            } else {
                r += char(u);
            }
        }
        if (bad != text.end())
            escape_byte(r, static_cast<unsigned char>(*at++));
    }
    return r + "\"";
}

std::string hex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string r;
    r.reserve(2 * n);
    for (size_t i = 0; i < n; i++) {
        r += digits[p[i] >> 4];
        r += digits[p[i] & 15];
    }
    return r;
}

std::string_view short_name(const char* name) {
    std::string_view n = name;
    for (std::string_view prefix : {"in.", "out."})
        if (n.substr(0, prefix.size()) == prefix)
            return n.substr(prefix.size());
    return n;
}

void print_type(Printer& pr, std::string_view name, const Type* t, const uint8_t* rec);
void print_member(Printer& pr, const Type* t, const Member& m, const uint8_t* rec, std::string_view name);

void print_items(Printer& pr, std::string_view name, const Member& m, const uint8_t* items, size_t n,
                 size_t held) {
    if (n > held)
        n = held;
    Member item = item_row(m);
    if (item.kind == Kind::u8) {
        pr.line(name, n ? hex(items, n) : "(empty)");
        return;
    }
    pr.line(name, "array of " + std::to_string(n));
    pr.indent++;
    for (size_t i = 0; i < n; i++)
        print_member(pr, nullptr, item, items + i * m.size, "[" + std::to_string(i) + "]");
    pr.indent--;
}

void print_union(Printer& pr, std::string_view name, const Type* t, const Member& m, const uint8_t* rec,
                 const uint8_t* urec) {
    const Type* u = m.type;
    uint64_t level = 0;
    bool have = t && member_level(t, rec, m, &level);
    // Exactly the arm that packing sends: the level decides, by the rule packing asks.
    int slot = printed_arm(have ? shown_arm(u, int64_t(level), urec) : held_arm(u, urec));
    std::string head = std::string("union ") + u->name;
    if (have)
        head += " (level " + std::to_string(level) + ")";
    if (slot < 0) {
        pr.line(name, head + " empty");
        return;
    }
    pr.line(name, head);
    pr.indent++;
    print_member(pr, u, u->members[slot], urec, u->members[slot].name);
    pr.indent--;
}

void print_member(Printer& pr, const Type* t, const Member& m, const uint8_t* rec, std::string_view name) {
    const uint8_t* p = rec + m.offset;
    if (m.flags & F_SECRET) {
        pr.line(name, kRedacted);
        return;
    }
    if (is_integer_kind(m.kind)) {
        pr.line(name, int_text(m.kind, load_int(m.kind, p)));
        return;
    }
    switch (m.kind) {
    case Kind::text:
        pr.line(name, quoted(load<const char*>(p)));
        break;
    case Kind::embedded:
        print_type(pr, name, m.type, p);
        break;
    case Kind::pointer: {
        auto target = load<const uint8_t*>(p);
        if (target)
            print_type(pr, name, m.type, target);
        else
            pr.line(name, "NULL");
        break;
    }
    case Kind::array: {
        auto items = load<const uint8_t*>(p);
        size_t held = capacity(items, m.size);
        uint64_t n;
        if (!t || !member_count(t, rec, m, &n))
            n = held;
        if (!items)
            pr.line(name, "NULL");
        else
            print_items(pr, name, m, items, size_t(std::min<uint64_t>(n, held)), held);
        break;
    }
    case Kind::fixed:
        print_items(pr, name, m, p, m.extent, m.extent);
        break;
    case Kind::blob: {
        auto b = load<DATA_BLOB>(p);
        pr.line(name, b.data ? (b.length ? hex(b.data, b.length) : "(empty)") : "NULL");
        break;
    }
    case Kind::union_:
        print_union(pr, name, t, m, rec, p);
        break;
    case Kind::intref: {
        auto cell = load<const uint8_t*>(p);
        pr.line(name, cell ? int_text(m.item, load_int(m.item, cell)) : "NULL");
        break;
    }
    case Kind::textcell: {
        auto cell = load<const char* const*>(p);
        pr.line(name, quoted(cell ? *cell : nullptr));
        break;
    }
    case Kind::ptrcell: {
        auto cell = load<const Ptr<uint8_t>*>(p);
        if (cell && cell->p)
            print_type(pr, name, m.type, cell->p);
        else
            pr.line(name, "NULL");
        break;
    }
    case Kind::unionref: {
        auto urec = load<const uint8_t*>(p);
        if (urec)
            print_union(pr, name, t, m, rec, urec);
        else
            pr.line(name, "NULL");
        break;
    }
    default:
        pr.line(name, "?");
    }
}

void print_type(Printer& pr, std::string_view name, const Type* t, const uint8_t* rec) {
    if (t->flags & T_SECRET) {
        pr.line(name, kRedacted);
        return;
    }
    if (const WireForm* f = form_of(t); f && f->print) {
        std::string v;
        if (f->print(v, rec)) {
            pr.line(name, v);
            return;
        }
    }
    if (t->shape == Shape::union_) {
        // A union on its own shows the arm it holds.
        int arm = printed_arm(held_arm(t, rec));
        if (arm < 0) {
            pr.line(name, std::string("union ") + t->name + " empty");
            return;
        }
        pr.line(name, std::string("union ") + t->name);
        pr.indent++;
        print_member(pr, t, t->members[arm], rec, t->members[arm].name);
        pr.indent--;
        return;
    }
    pr.line(name, std::string("struct ") + t->name);
    pr.indent++;
    for (uint16_t i = 0; i < t->count; i++)
        print_member(pr, t, t->members[i], rec, t->members[i].name);
    pr.indent--;
}

char* failed(int* err, int code) {
    if (err)
        *err = code;
    return nullptr;
}

// Prints into a text of mem_ctx. Once the record is one the printer serves, it fails only where
// packing refuses a union (Refused) or when memory runs out: it allocates only through the
// standard library's strings and vectors (std::bad_alloc, and std::length_error for a text
// beyond what a string holds) and talloc. So those alone are caught, each reported as what it
// is.
template <class Fill> char* print_into(TALLOC_CTX* mem_ctx, int* err, Fill&& fill) {
    try {
        Printer pr;
        fill(pr);
        char* text = talloc_strndup(mem_ctx, pr.out.data(), pr.out.size());
        return text ? text : failed(err, NDR_ERR_ALLOC);
    } catch (const Refused& r) {
        return failed(err, r.code);
    } catch (const std::bad_alloc&) {
        return failed(err, NDR_ERR_ALLOC);
    } catch (const std::length_error&) {
        return failed(err, NDR_ERR_ALLOC);
    }
}

} // namespace

std::string quoted_text(const char* s) {
    return quoted(s);
}

} // namespace kelta::ndr

using namespace kelta;

char* ndr_print_struct_string(TALLOC_CTX* mem_ctx, const Type* type, const char* name, const void* rec,
                              int* err) {
    if (!type || !rec || type->shape == Shape::operation)
        return ndr::failed(err, NDR_ERR_INVALID);
    return ndr::print_into(mem_ctx, err, [&](ndr::Printer& pr) {
        ndr::print_type(pr, name ? name : type->name, type, static_cast<const uint8_t*>(rec));
    });
}

char* ndr_print_function_string(TALLOC_CTX* mem_ctx, const Type* op, const char* label, int direction,
                                const void* rec, int* err) {
    if (!op || !rec || op->shape != Shape::operation)
        return ndr::failed(err, NDR_ERR_INVALID);
    return ndr::print_into(mem_ctx, err, [&](ndr::Printer& pr) {
        const auto* r = static_cast<const uint8_t*>(rec);
        pr.line(label ? label : op->name, std::string("struct ") + op->name);
        pr.indent++;
        for (auto [bit, side, word] : {std::tuple{NDR_IN, F_IN, "in"}, std::tuple{NDR_OUT, F_OUT, "out"}}) {
            if (!(direction & bit))
                continue;
            pr.line(word, std::string("struct ") + op->name);
            pr.indent++;
            for (uint16_t i = 0; i < op->count; i++)
                if (op->members[i].flags & side)
                    ndr::print_member(pr, op, op->members[i], r, ndr::short_name(op->members[i].name));
            pr.indent--;
        }
    });
}
