#include "host/rpc/stub.h"

#include <talloc.h>

namespace {

// An answer that does not unpack is the server's fault, reported like bad stub data.
constexpr uint32_t kBadAnswer = kelta::rpc::BAD_STUB_DATA;
constexpr uint32_t kDoesNotPack = 0xC000000D;    // STATUS_INVALID_PARAMETER
constexpr size_t kKeptAnswer = size_t(64) << 10; // a larger answer's buffer is let go after its call

// The request's buffer, and the reader of the answer beneath it: freed together.
struct Scratch {
    explicit Scratch(TALLOC_CTX* parent) : push(ndr_push_init_ctx(parent)) {}
    ~Scratch() { talloc_free(push); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ndr_push* push;
};

// After the call the answer's buffer stays for the next one, unless a large answer grew it.
struct Trim {
    std::vector<uint8_t>& answer;
    ~Trim() {
        if (answer.capacity() > kKeptAnswer)
            std::vector<uint8_t>().swap(answer);
    }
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
    ndr_push* push = tmp.push;
    if (!push)
        return kelta::rpc::NO_MEMORY;
    if (int err = ndr_push_operation(push, NDR_IN, op, r)) {
        detail = std::string("the request does not pack: ") + ndr_map_error2string(err);
        return kDoesNotPack; // nothing is sent
    }
    kelta::DATA_BLOB request = ndr_push_blob(push);
    std::vector<uint8_t>& answer = h->call.answer;
    Trim trim{answer};
    bool big_endian = false;
    uint32_t status = h->connection->call(uint16_t(op->opnum), request.data, request.length, h->call.wait,
                                          answer, big_endian, detail);
    if (status)
        return status;
    kelta::DATA_BLOB blob{answer.data(), answer.size()};
    ndr_pull* pull = ndr_pull_init_blob(&blob, push);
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
