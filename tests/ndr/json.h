// A small JSON reader for the test vectors: objects keep their key order, numbers keep
// their full 64-bit value (signed or unsigned).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace json {

struct Value {
    enum Kind { null, boolean, number, string, array, object } kind = null;
    bool b = false;
    bool negative = false;
    uint64_t u = 0; // magnitude of a number
    std::string s;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;

    bool is_null() const { return kind == null; }
    int64_t i64() const { return negative ? -int64_t(u) : int64_t(u); }
    // The two's-complement bits of the number, as the record stores them.
    uint64_t bits() const { return negative ? uint64_t(0) - u : u; }
    const Value* find(const std::string& key) const {
        for (const auto& [k, v] : members)
            if (k == key)
                return &v;
        return nullptr;
    }
    const Value& at(const std::string& key) const {
        const Value* v = find(key);
        if (!v)
            throw std::runtime_error("missing key " + key);
        return *v;
    }
};

class Parser {
  public:
    explicit Parser(const std::string& text) : t_(text) {}
    Value parse() {
        Value v = value();
        space();
        if (i_ != t_.size())
            fail("trailing characters");
        return v;
    }

  private:
    const std::string& t_;
    size_t i_ = 0;

    [[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("json: ") + what); }
    void space() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t'))
            i_++;
    }
    char peek() {
        space();
        if (i_ >= t_.size())
            fail("unexpected end");
        return t_[i_];
    }
    void expect(char c) {
        if (peek() != c)
            fail("unexpected character");
        i_++;
    }
    bool word(const char* w) {
        size_t n = std::char_traits<char>::length(w);
        if (t_.compare(i_, n, w) == 0) {
            i_ += n;
            return true;
        }
        return false;
    }
    unsigned hex4() {
        if (i_ + 4 > t_.size())
            fail("short escape");
        unsigned v = std::stoul(t_.substr(i_, 4), nullptr, 16);
        i_ += 4;
        return v;
    }
    static void utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xc0 | cp >> 6);
            out += char(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += char(0xe0 | cp >> 12);
            out += char(0x80 | (cp >> 6 & 0x3f));
            out += char(0x80 | (cp & 0x3f));
        } else {
            out += char(0xf0 | cp >> 18);
            out += char(0x80 | (cp >> 12 & 0x3f));
            out += char(0x80 | (cp >> 6 & 0x3f));
            out += char(0x80 | (cp & 0x3f));
        }
    }
    std::string str() {
        expect('"');
        std::string out;
        while (true) {
            if (i_ >= t_.size())
                fail("unterminated string");
            char c = t_[i_++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            char e = t_[i_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                uint32_t cp = hex4();
                if (cp >= 0xd800 && cp < 0xdc00 && word("\\u")) {
                    uint32_t lo = hex4();
                    cp = 0x10000 + ((cp - 0xd800) << 10) + (lo - 0xdc00);
                }
                utf8(out, cp);
                break;
            }
            default:
                out += e;
            }
        }
    }
    Value value() {
        Value v;
        char c = peek();
        if (c == '{') {
            v.kind = Value::object;
            i_++;
            if (peek() == '}') {
                i_++;
                return v;
            }
            while (true) {
                std::string k = str();
                expect(':');
                v.members.emplace_back(std::move(k), value());
                if (peek() == ',') {
                    i_++;
                    continue;
                }
                expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = Value::array;
            i_++;
            if (peek() == ']') {
                i_++;
                return v;
            }
            while (true) {
                v.items.push_back(value());
                if (peek() == ',') {
                    i_++;
                    continue;
                }
                expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = Value::string;
            v.s = str();
            return v;
        }
        if (word("null"))
            return v;
        if (word("true") || word("false")) {
            v.kind = Value::boolean;
            v.b = t_[i_ - 1] == 'e' && t_[i_ - 2] == 'u';
            return v;
        }
        v.kind = Value::number;
        if (t_[i_] == '-') {
            v.negative = true;
            i_++;
        }
        size_t start = i_;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9')
            v.u = v.u * 10 + uint64_t(t_[i_++] - '0');
        if (i_ == start)
            fail("bad number");
        return v;
    }
};

inline Value parse(const std::string& text) {
    return Parser(text).parse();
}

} // namespace json
