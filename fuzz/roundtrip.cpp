/*
 * Turns fuzzer bytes into a Job and runs that job through the NDR library. read_job splits off the
 * selector and whatever an output part needs beforehand; unpack fills a record from the rest, and
 * pack and print take that record under the same Job. A structure with no encoding flags goes
 * through the whole-blob entry points when unpacked or packed, and other jobs through an ndr_pull
 * or ndr_push whose flags are set here.
 */
#include "fuzz/roundtrip.h"

#include "fuzz/targets.h"
#include "host/ndr/walk.h"

using kelta::Shape;
using kelta::Type;

namespace fuzz {

bool read_job(const uint8_t* data, size_t size, Job& job, const uint8_t*& message, size_t& len) {
    if (size < 2)
        return false;
    auto types = all_types();
    if (data[0] >= types.size() || !fuzzable(types[data[0]]))
        return false;
    job =
        Job{types[data[0]], 0, encoding_flags(data[1]), (data[1] & SEL_PARTIAL) != 0, {}, data[1], false, {}};
    if (job.type->shape == Shape::operation)
        job.direction = (data[1] & SEL_OUT) ? NDR_OUT : NDR_IN;
    data += 2;
    size -= 2;
    if (job.direction == NDR_OUT && (job.selector & SEL_AFTER_IN)) {
        // The request's length is two bytes, low byte first, and they count towards the size
        // themselves: 03 01 means 259, so at least 261 bytes must be left.
        if (size < 2 || size_t(2) + (data[0] | data[1] << 8) > size)
            return false;
        size_t n = data[0] | data[1] << 8;
        job.after_in = true;
        job.in.assign(data + 2, data + 2 + n);
        data += 2 + n;
        size -= 2 + n;
    } else if (job.direction == NDR_OUT) {
        // One value per driver, in the order drivers() gives, because unpack pairs the two lists
        // by index.
        size_t n = drivers(job.type).size();
        if (size < n * kDriverBytes)
            return false;
        for (size_t i = 0; i < n; i++, data += kDriverBytes, size -= kDriverBytes) {
            uint64_t v = 0;
            for (unsigned k = 0; k < kDriverBytes; k++)
                v |= uint64_t(data[k]) << (8 * k);
            job.driven.push_back(v);
        }
    }
    message = data;
    len = size;
    return true;
}

uint8_t* unpack(TALLOC_CTX* ctx, const Job& job, const uint8_t* bytes, size_t len, bool partial,
                uint8_t** refused, std::string* why, uint64_t* charged) {
    uint64_t drawn = 0;
    // Adds what one pull used: the budget for n bytes less what is left of it. It reads ndr, so it
    // must run before ndr is freed, and it sums the input and output parts.
    auto draw = [&](const ndr_pull* ndr, size_t n) {
        drawn += kelta::ndr::kPullBytesPerByte * n + kelta::ndr::kPullSlack - ndr->budget;
        if (charged)
            *charged = drawn;
    };
    auto* rec = static_cast<uint8_t*>(talloc_zero_size(ctx, job.type->size));
    if (!rec)
        return nullptr;
    *refused = rec;
    kelta::DATA_BLOB in{const_cast<uint8_t*>(bytes), len};
    int err;
    // This route does not write charged, so the caller's starting value stays.
    if (!job.direction && !job.flags) {
        // The whole-structure entry points, as the Python methods use them.
        err = partial ? ndr_pull_struct_blob(&in, rec, rec, job.type)
                      : ndr_pull_struct_blob_all(&in, rec, rec, job.type);
        if (err && why)
            *why = kelta::ndr::last_error() ? kelta::ndr::last_error() : ndr_map_error2string(err);
        return err ? nullptr : rec;
    }
    if (job.after_in) {
        // The record first takes the inputs, as one that answers a request it unpacked.
        kelta::DATA_BLOB request{const_cast<uint8_t*>(job.in.data()), job.in.size()};
        ndr_pull* ndr = ndr_pull_init_blob(&request, ctx);
        if (!ndr)
            return nullptr;
        ndr->flags |= job.flags | LIBNDR_FLAG_REF_ALLOC;
        err = ndr_pull_operation(ndr, NDR_IN, job.type, rec, rec);
        draw(ndr, request.length);
        if (err && why)
            *why = std::string("the input part: ") + (ndr->error ? ndr->error : ndr_map_error2string(err));
        talloc_free(ndr);
        if (err)
            return nullptr;
    } else if (job.direction == NDR_OUT) {
        // These values go into the record before the output part is pulled; job.driven must hold
        // one for each driver.
        auto d = drivers(job.type);
        for (size_t i = 0; i < d.size(); i++)
            if (!set_driver(rec, rec, *d[i], job.driven[i]))
                return nullptr;
    }
    ndr_pull* ndr = ndr_pull_init_blob(&in, ctx);
    if (!ndr)
        return nullptr;
    ndr->flags |= job.flags;
    if (job.direction) {
        ndr->flags |= LIBNDR_FLAG_REF_ALLOC;
        err = ndr_pull_operation(ndr, job.direction, job.type, rec, rec);
    } else {
        err = kelta::ndr::pull_type(ndr, job.type, rec, rec, kelta::ndr::BOTH);
    }
    draw(ndr, len);
    // A pull that succeeds but stops before the end becomes an error unless partial is set.
    if (!err && !partial && ndr->offset != ndr->data_size)
        err = NDR_ERR_UNREAD_BYTES;
    if (err && why)
        *why = ndr->error ? ndr->error : ndr_map_error2string(err);
    // Freed on success and failure alike: ndr hangs under ctx beside the record, and a caller that
    // measures ctx would count it too. The text for why is copied out first.
    talloc_free(ndr);
    return err ? nullptr : rec;
}

bool pack(TALLOC_CTX* ctx, const Job& job, const uint8_t* rec, std::vector<uint8_t>* out, std::string* why) {
    if (!job.direction && !job.flags) {
        kelta::DATA_BLOB b;
        if (int err = ndr_push_struct_blob(&b, ctx, rec, job.type)) {
            if (why)
                *why = ndr_map_error2string(err);
            return false;
        }
        // The caller gets a copy; on failure out is left as it was.
        out->assign(b.data, b.data + b.length);
        return true;
    }
    ndr_push* ndr = ndr_push_init_ctx(ctx);
    if (!ndr)
        return false;
    ndr->flags |= job.flags;
    int err = job.direction ? ndr_push_operation(ndr, job.direction, job.type, rec)
                            : kelta::ndr::push_type(ndr, job.type, rec, kelta::ndr::BOTH);
    if (!err) {
        kelta::DATA_BLOB b = ndr_push_blob(ndr);
        out->assign(b.data, b.data + b.length);
    } else if (why) {
        *why = ndr->error ? ndr->error : ndr_map_error2string(err);
    }
    talloc_free(ndr);
    return !err;
}

char* print(TALLOC_CTX* ctx, const Job& job, const uint8_t* rec, int* err) {
    return job.direction ? ndr_print_function_string(ctx, job.type, "call", job.direction, rec, err)
                         : ndr_print_struct_string(ctx, job.type, "value", rec, err);
}

} // namespace fuzz
