#pragma once

// Names and human-readable texts for the NTSTATUS and WERROR codes that the
// bindings surface in NTSTATUSError / WERRORError.
//
// Every function here accepts any 32-bit value. A code that is not in the table
// is rendered in hex rather than rejected, because a peer may return codes that
// this library has never heard of and the caller still needs to see them.

#include <cstdint>
#include <span>

// Short human text for an NTSTATUS code, e.g. 0xC0000022 -> "Access denied".
// Unknown codes give "NT code 0x%08x".
const char* get_friendly_nt_error_msg(uint32_t code) noexcept;

// Conventional name of a WERROR code, e.g. 5 -> "ERROR_ACCESS_DENIED".
// Unknown codes give "WERROR 0x%08x".
const char* win_errstr(uint32_t code) noexcept;

// Conventional name of an NTSTATUS code, e.g. 0xC0000022 -> "STATUS_ACCESS_DENIED",
// or nullptr when the code is not in the table.
const char* nt_status_name(uint32_t code) noexcept;

// Lifetime of returned strings: names and texts of known codes are string
// literals and live forever. Hex texts for unknown codes live in a small
// per-thread ring of buffers: each stays intact for at least the next
// kelta::status::kHexRingSize - 1 hex lookups made by the same thread, so
// several may be used in one expression; copy one to keep it longer.

namespace kelta::status {

inline constexpr unsigned kHexRingSize = 8;

struct Entry {
    uint32_t code;
    const char* name;
    const char* text;
};

// The tables behind the lookups, sorted by code, strictly ascending.
std::span<const Entry> nt_table() noexcept;
std::span<const Entry> werror_table() noexcept;

} // namespace kelta::status
