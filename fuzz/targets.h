// What the NDR fuzzer reads and how an input chooses it.
//
// An input is:
//   byte 0   the index of a type in the modules' lists (netlogon's data types, then its
//            operations, then dorvex's data types and operations, in list order); an index
//            past the end, or one naming a type that is neither a public structure nor an
//            operation, is skipped
//   byte 1   bits 0-1: the encoding (0 NDR, 1 NDR64, 2 big-endian NDR, 3 big-endian NDR64)
//            bit 2:    operations: the output part (else the input part)
//            bit 3:    trailing bytes allowed after the message (else refused)
//            bit 4:    output part: the inputs come as a message of the input part (else as
//                      drivers, below)
//   then     for the output part of an operation, either (bit 4 clear) 8 bytes, little-endian,
//            for each input member that switches or counts an output (see drivers()), in row
//            order, or (bit 4 set) a length [2, little-endian] and that many bytes: the input
//            part, unpacked into the record first
//   then     the message
// Indices stay put as long as the lists only grow at their ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/ndr/ndr.h"
#include "rows/row.h"

namespace fuzz {

enum : uint8_t { SEL_ENCODING = 3, SEL_OUT = 4, SEL_PARTIAL = 8, SEL_AFTER_IN = 16 };
constexpr size_t kDriverBytes = 8;

// Every type of the modules' lists, in the order above.
std::span<const kelta::Type* const> all_types();
// A public structure or an operation.
bool fuzzable(const kelta::Type* t);
// Flags of the context for the encoding bits of byte 1.
uint32_t encoding_flags(uint8_t selector);
const char* encoding_name(uint8_t selector);
// The input-only members of operation `op` whose values switch or count a member of its output
// part: the caller sets them before the output part is read.
std::vector<const kelta::Member*> drivers(const kelta::Type* op);
// Stores `v` into driver `m` of record `rec`; an integer cell is allocated under `owner`.
bool set_driver(void* owner, uint8_t* rec, const kelta::Member& m, uint64_t v);

} // namespace fuzz
