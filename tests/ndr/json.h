// The test vectors' JSON. Objects keep their key order, because values are filled in that
// order and a union's switch member must be set before the union; integers keep their full
// 64-bit value, signed or unsigned.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace json {

using Value = nlohmann::ordered_json;

inline Value parse(const std::string& text) {
    return Value::parse(text);
}

// The two's-complement bits of an integer, as the record stores them.
inline uint64_t bits(const Value& v) {
    return v.is_number_unsigned() ? v.get<uint64_t>() : uint64_t(v.get<int64_t>());
}

inline const std::string& text(const Value& v) {
    return v.get_ref<const std::string&>();
}

} // namespace json
