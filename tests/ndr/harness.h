// Test harness: turns a test vector's `values` into a record by walking its rows, and
// compares a record back against such values.
#pragma once

#include <string>
#include <vector>

#include "host/ndr/ndr.h"
#include "tests/ndr/json.h"

namespace harness {

// Every described type of the records, by Python name ("netlogon.netr_Credential").
const kelta::Type* find_type(const std::string& py_name);

std::vector<uint8_t> unhex(const std::string& hex);
std::string hex(const uint8_t* p, size_t n);

// Fills `rec` (of type t, zeroed) from values; new allocations hang under `holder`. Only the
// keys `accept` admits are set (all when null).
void fill(void* holder, const kelta::Type* t, uint8_t* rec, const json::Value& values,
          bool (*accept)(const std::string& key) = nullptr);

// Differences between the record and the values, one text each ("path: want X, got Y").
std::vector<std::string> compare(const kelta::Type* t, const uint8_t* rec, const json::Value& values);

// Breaches of the ownership rule: every pointer's target hangs under the allocation that holds
// the pointer (`owner` for the record's own members), and Ptr.owner names the target.
std::vector<std::string> check_owners(const kelta::Type* t, const uint8_t* rec, const void* owner);

} // namespace harness
