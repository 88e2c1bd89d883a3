// Unpacking, packing and printing one message as the NDR fuzzer does it (see targets.h for
// how an input names the type, the part and the encoding).
#pragma once

#include <talloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rows/row.h"

namespace fuzz {

struct Job {
    const kelta::Type* type;
    int direction; // NDR_IN or NDR_OUT; 0 for a structure
    uint32_t flags;
    bool partial;                 // bytes may follow the message
    std::vector<uint64_t> driven; // values of drivers(type), for the output part
    uint8_t selector;             // byte 1 of the input
    bool after_in;                // the output part is read after the input part from `in`
    std::vector<uint8_t> in;
};

// Reads the job from an input; false when the input names nothing to read. `message` and
// `len` are set to the bytes after the selector and the inputs.
bool read_job(const uint8_t* data, size_t size, Job& job, const uint8_t*& message, size_t& len);

// Unpacks `len` bytes into a new zero-filled record under `ctx`: the record, or null when it
// does not unpack (with *refused set to the record as the failure left it, when one was made,
// and `why`, when given, to the walker's text). `charged`, when given, receives what the
// walker drew on its budgets for the record's allocations.
uint8_t* unpack(TALLOC_CTX* ctx, const Job& job, const uint8_t* bytes, size_t len, bool partial,
                uint8_t** refused, std::string* why = nullptr, uint64_t* charged = nullptr);
// Packs the record; on failure `why` (when given) gets the walker's text.
bool pack(TALLOC_CTX* ctx, const Job& job, const uint8_t* rec, std::vector<uint8_t>* out,
          std::string* why = nullptr);
char* print(TALLOC_CTX* ctx, const Job& job, const uint8_t* rec, int* err = nullptr);

} // namespace fuzz
