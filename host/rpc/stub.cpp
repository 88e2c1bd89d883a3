#include "host/rpc/stub.h"

#include <talloc.h>

namespace {

// An answer that does not unpack is the server's fault, reported like bad stub data.
constexpr uint32_t kBadAnswer = kelta::rpc::BAD_STUB_DATA;
constexpr uint32_t kDoesNotPack = 0xC000000D; // STATUS_INVALID_PARAMETER

struct Scratch {
    explicit Scratch(TALLOC_CTX* parent) : ctx(talloc_new(parent)) {}
    ~Scratch() { talloc_free(ctx); }
    TALLOC_CTX* ctx;
};

} // namespace

uint32_t dcerpc_binding_handle_call(dcerpc_binding_handle* h, const kelta::Type* op, void* r) {
    std::string& detail = h->call.detail;
    detail.clear();
    if (!h->connection || !h->connection->is_open()) {
        detail = "the connection is closed";
        return kelta::rpc::DISCONNECTED;
    }
    Scratch tmp(r);
    ndr_push* push = tmp.ctx ? ndr_push_init_ctx(tmp.ctx) : nullptr;
    if (!push)
        return kelta::rpc::NO_MEMORY;
    if (int err = ndr_push_operation(push, NDR_IN, op, r)) {
        detail = std::string("the request does not pack: ") + ndr_map_error2string(err);
        return kDoesNotPack; // nothing is sent
    }
    kelta::DATA_BLOB request = ndr_push_blob(push);
    std::vector<uint8_t> answer;
    bool big_endian = false;
    uint32_t status = h->connection->call(uint16_t(op->opnum), request.data, request.length, h->call.wait,
                                          answer, big_endian, detail);
    if (status)
        return status;
    kelta::DATA_BLOB blob{answer.data(), answer.size()};
    ndr_pull* pull = ndr_pull_init_blob(&blob, tmp.ctx);
    if (!pull)
        return kelta::rpc::NO_MEMORY;
    pull->flags |= LIBNDR_FLAG_REF_ALLOC | (big_endian ? LIBNDR_FLAG_BIGENDIAN : 0);
    int err = ndr_pull_operation(pull, NDR_OUT, op, r, r);
    if (!err && pull->offset < pull->data_size)
        err = NDR_ERR_UNREAD_BYTES;
    if (err) {
        detail = std::string("the answer does not unpack: ") + ndr_map_error2string(err);
        return kBadAnswer;
    }
    return 0;
}
