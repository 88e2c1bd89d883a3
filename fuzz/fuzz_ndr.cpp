// Unpacking fuzzer: reads the input as one message of the type its first bytes select (see
// targets.h), then prints whatever unpacked and packs it again. What unpacks prints, as valid
// UTF-8; a message that packs must unpack from its own bytes, in full, and pack to the same
// bytes; every record, unpacked or refused, keeps the ownership rule (owners.h); anything else
// aborts.
// Every allocation hangs under one talloc context that is freed before the next input.
#include <talloc.h>
#include <utf8.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/owners.h"
#include "fuzz/roundtrip.h"
#include "fuzz/targets.h"
#include "host/ndr/wire.h"

namespace {

// What the records under a context take, counted as the walker charges it: each allocation's
// size and its headers.
uint64_t taken(const void* ctx) {
    return talloc_total_size(ctx) + kelta::ndr::kChunkCost * (talloc_total_blocks(ctx) - 1);
}

struct Context {
    Context() : ctx(talloc_new(nullptr)) {}
    ~Context() { talloc_free(ctx); }
    TALLOC_CTX* ctx;
};

std::string hex(const std::vector<uint8_t>& b) {
    std::string s;
    char two[3];
    for (uint8_t c : b) {
        std::snprintf(two, sizeof two, "%02x", c);
        s += two;
    }
    return s;
}

[[noreturn]] void fail(const fuzz::Job& job, const std::string& what, const std::vector<uint8_t>& a,
                       const std::vector<uint8_t>* b = nullptr) {
    std::fprintf(stderr, "fuzz_ndr: %s %s %s: %s\n  packed:   %s\n", job.type->name,
                 job.direction == NDR_IN    ? "in"
                 : job.direction == NDR_OUT ? "out"
                                            : "structure",
                 fuzz::encoding_name(job.selector), what.c_str(), hex(a).c_str());
    if (b)
        std::fprintf(stderr, "  repacked: %s\n", hex(*b).c_str());
    std::abort();
}

// Whether the record prints, as valid UTF-8 whatever bytes its texts hold, or is refused as
// packing refuses it: a union whose level selects another arm than the record holds (an
// answer's union takes the level on the wire, while both follow the input that switches it).
bool prints(const fuzz::Job& job, TALLOC_CTX* ctx, const uint8_t* rec) {
    int err = 0;
    const char* text = fuzz::print(ctx, job, rec, &err);
    if (!text) {
        std::vector<uint8_t> none;
        return ndr_print_refuses_union(err) && !fuzz::pack(ctx, job, rec, &none);
    }
    return utf8::is_valid(text, text + std::strlen(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Job job;
    const uint8_t* message;
    size_t len;
    if (!fuzz::read_job(data, size, job, message, len))
        return 0;
    Context c;
    uint8_t* refused = nullptr;
    uint64_t charged = UINT64_MAX; // unknown for the whole-structure entry points
    uint8_t* rec = fuzz::unpack(c.ctx, job, message, len, job.partial, &refused, nullptr, &charged);
    // What a message makes, refused or not, stays within the bound of its length (the input
    // part, when it comes first, is a message of its own), and is all drawn on the walker's
    // budget: an allocation that escapes it shows as a difference. The empty record and the
    // drivers are the harness's.
    using kelta::ndr::kChunkCost, kelta::ndr::kPullBytesPerByte, kelta::ndr::kPullSlack;
    uint64_t own = job.type->size + kChunkCost;
    if (job.direction == NDR_OUT && !job.after_in)
        for (const kelta::Member* d : fuzz::drivers(job.type))
            if (d->kind == kelta::Kind::intref)
                own += (d->extent ? d->extent : 8) + kChunkCost;
    uint64_t bound = kPullBytesPerByte * len + kPullSlack;
    if (job.after_in)
        bound += kPullBytesPerByte * job.in.size() + kPullSlack;
    uint64_t made = taken(c.ctx);
    if (made > bound + own)
        fail(job, "unpacking made " + std::to_string(made) + " bytes of records from " + std::to_string(len),
             {});
    if (charged != UINT64_MAX && made != own + charged)
        fail(job,
             "records take " + std::to_string(made - own) + " bytes, the walker charged " +
                 std::to_string(charged),
             {});
    // Refused or not, the record keeps the ownership rule, and a refused one is still safe to
    // print and free.
    if (refused) {
        std::string breach = fuzz::ownership_breach(job.type, refused, refused);
        if (!breach.empty())
            fail(job, std::string(rec ? "unpacked: " : "refused: ") + breach, {});
    }
    if (!rec) {
        if (refused)
            fuzz::print(c.ctx, job, refused);
        return 0;
    }
    if (!prints(job, c.ctx, rec))
        fail(job, "an unpacked record does not print as UTF-8", {});
    std::vector<uint8_t> first, second;
    std::string why;
    // A record may unpack and still not pack: an answer's union takes the level on the wire,
    // while packing follows the input that switches it.
    if (!fuzz::pack(c.ctx, job, rec, &first))
        return 0;
    uint8_t* again = fuzz::unpack(c.ctx, job, first.data(), first.size(), false, &refused, &why);
    if (!again)
        fail(job, "its own packed bytes do not unpack: " + why, first);
    if (!prints(job, c.ctx, again))
        fail(job, "a record unpacked from its own bytes does not print as UTF-8", first);
    if (!fuzz::pack(c.ctx, job, again, &second, &why))
        fail(job, "a record unpacked from its own bytes does not pack: " + why, first);
    if (first != second)
        fail(job, "packing what its own bytes unpacked gives other bytes", first, &second);
    return 0;
}
