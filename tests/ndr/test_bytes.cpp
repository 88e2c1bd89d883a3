// Numbers on the wire, at every alignment and near every end: a number of n bytes starts at
// the next multiple of n from the start of the message, padding is zeros, and a read that
// would pass the end is refused, whatever the byte order.
#include <gtest/gtest.h>

#include <vector>

#include "host/ndr/wire.h"

namespace {

using namespace kelta::ndr;

constexpr unsigned kSizes[] = {1, 2, 4, 8};
constexpr uint32_t kOrders[] = {0, LIBNDR_FLAG_BIGENDIAN};

uint32_t round_up(uint32_t at, unsigned n) {
    return (at + n - 1) / n * n;
}

// The number the n bytes at p stand for in the given order.
uint64_t number_at(const uint8_t* p, unsigned n, bool big) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; i++)
        v |= uint64_t(p[big ? n - 1 - i : i]) << (8 * i);
    return v;
}

TEST(Bytes, ReadsAtEveryOffsetAndRefusesPastTheEnd) {
    std::vector<uint8_t> bytes(24);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(0x11 * (i + 1));
    for (uint32_t order : kOrders)
        for (unsigned n : kSizes)
            for (uint32_t len = 0; len <= 16; len++)
                for (uint32_t at = 0; at <= len; at++) {
                    SCOPED_TRACE(testing::Message() << "order " << order << " size " << n << " length " << len
                                                    << " offset " << at);
                    kelta::DATA_BLOB blob{bytes.data(), len};
                    ndr_pull* ndr = ndr_pull_init_blob(&blob, nullptr);
                    ASSERT_NE(ndr, nullptr);
                    ndr->flags = order;
                    ndr->offset = at;
                    uint64_t v = 0;
                    int err = pull_uint(ndr, n, &v);
                    uint32_t start = round_up(at, n);
                    if (start + n <= len) {
                        EXPECT_EQ(err, NDR_ERR_SUCCESS);
                        EXPECT_EQ(v, number_at(bytes.data() + start, n, order != 0));
                        EXPECT_EQ(ndr->offset, start + n);
                    } else {
                        EXPECT_EQ(err, NDR_ERR_BUFSIZE);
                    }
                    talloc_free(ndr);
                }
}

// The message starts in the context's own room: numbers written across its edge must move
// what was written before into a grown array, in a context of its own allocation and in one
// held in place alike.
TEST(Bytes, WritesAtEveryOffsetAcrossTheFirstGrowth) {
    for (bool held : {false, true})
        for (uint32_t order : kOrders)
            for (unsigned n : kSizes)
                for (uint32_t at = kInlineDataBytes - 16; at <= kInlineDataBytes + 8; at++) {
                    SCOPED_TRACE(testing::Message() << (held ? "held" : "allocated") << " order " << order
                                                    << " size " << n << " offset " << at);
                    ndr_push in_place;
                    ndr_push* ndr = &in_place;
                    if (held)
                        ndr_push_init_held(ndr);
                    else
                        ndr = ndr_push_init_ctx(nullptr);
                    ASSERT_NE(ndr, nullptr);
                    ndr->flags = order;
                    for (uint32_t i = 0; i < at; i++)
                        ASSERT_EQ(push_uint(ndr, 1, 0xa0 | (i & 0xf)), NDR_ERR_SUCCESS);
                    uint64_t v = 0x0102030405060708ull >> (8 * (8 - n));
                    ASSERT_EQ(push_uint(ndr, n, v), NDR_ERR_SUCCESS);
                    uint32_t start = round_up(at, n);
                    kelta::DATA_BLOB out = ndr_push_blob(ndr);
                    ASSERT_EQ(out.length, start + n);
                    for (uint32_t i = 0; i < at; i++)
                        ASSERT_EQ(out.data[i], 0xa0 | (i & 0xf)) << "byte " << i;
                    for (uint32_t i = at; i < start; i++)
                        EXPECT_EQ(out.data[i], 0) << "padding byte " << i;
                    EXPECT_EQ(number_at(out.data + start, n, order != 0), v);
                    if (held)
                        ndr_push_release(ndr, "test");
                    else
                        talloc_free(ndr);
                }
}

} // namespace
