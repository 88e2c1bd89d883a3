// Numbers lying next to each other are read and written together, under one bounds check: they
// must read, write and refuse exactly as the rows taken one by one would, in every encoding,
// whether the type keeps what it works out (a described record) or not (one made on the fly).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "host/ndr/walk.h"
#include "tests/ndr/harness.h"

namespace {

using namespace kelta;

struct Inner {
    uint16_t x;
    uint32_t y;
};
// A 16-bit number, a word (4 bytes, 8 in NDR64), two 32-bit halves, three bytes, an embedded
// record of numbers with an alignment of its own, and a 16-bit enumeration held in 32 bits.
struct Numbers {
    uint16_t a;
    u3264 w;
    uint64_t t;
    uint8_t b[3];
    Inner in;
    enum16 e;
};

const Member kInnerRows[] = {
    {.name = "x", .base = "uint16", .offset = offsetof(Inner, x), .kind = Kind::u16, .size = 2},
    {.name = "y", .base = "uint32", .offset = offsetof(Inner, y), .kind = Kind::u32, .size = 4},
};
TypeCache inner_cache;
const Type kInner{"Inner", "test.Inner", sizeof(Inner), kInnerRows, 2, Shape::structure, 0, nullptr, 0,
                  0,       nullptr,      &inner_cache};

const Member kRows[] = {
    {.name = "a", .base = "uint16", .offset = offsetof(Numbers, a), .kind = Kind::u16, .size = 2},
    {.name = "w", .base = "uint3264", .offset = offsetof(Numbers, w), .kind = Kind::u3264, .size = 4},
    {.name = "t", .base = "NTTIME", .offset = offsetof(Numbers, t), .kind = Kind::u64, .size = 8},
    {.name = "b",
     .base = "uint8",
     .offset = offsetof(Numbers, b),
     .kind = Kind::fixed,
     .item = Kind::u8,
     .extent = 3,
     .size = 1},
    {.name = "in",
     .base = "Inner",
     .offset = offsetof(Numbers, in),
     .kind = Kind::embedded,
     .size = sizeof(Inner),
     .type = &kInner},
    {.name = "e", .base = "Enum16", .offset = offsetof(Numbers, e), .kind = Kind::e16, .size = 4},
};
TypeCache numbers_cache;
const Type kKept{"Numbers", "test.Numbers", sizeof(Numbers), kRows, 6, Shape::structure, 0, nullptr, 0,
                 0,         nullptr,        &numbers_cache};
const Type kOnTheFly{"Numbers", "test.Numbers", sizeof(Numbers), kRows, 6, Shape::structure};

struct Encoding {
    const char* what;
    uint32_t flags;
    const char* hex;
};
const Encoding kEncodings[] = {
    {"NDR", 0,
     "0102"
     "0000"
     "44332211"
     "8877665504030201"
     "aabbcc"
     "00"
     "0100"
     "0000"
     "02000000"
     "0300"},
    {"big-endian NDR", LIBNDR_FLAG_BIGENDIAN,
     "0201"
     "0000"
     "11223344"
     "5566778801020304"
     "aabbcc"
     "00"
     "0001"
     "0000"
     "00000002"
     "0003"},
    // The word is 8 bytes aligned to 8; the embedded record and the structure end aligned.
    {"NDR64", LIBNDR_FLAG_NDR64,
     "0102"
     "000000000000"
     "4433221100000000"
     "8877665504030201"
     "aabbcc"
     "00"
     "0100"
     "0000"
     "02000000"
     "03000000"},
};

int pull(const Type* t, uint32_t flags, const std::vector<uint8_t>& bytes, Numbers* out, uint32_t* read) {
    void* ctx = talloc_new(nullptr);
    DATA_BLOB in{const_cast<uint8_t*>(bytes.data()), bytes.size()};
    ndr_pull* ndr = ndr_pull_init_blob(&in, ctx);
    ndr->flags = flags;
    *out = Numbers{};
    int err = ndr::pull_type(ndr, t, reinterpret_cast<uint8_t*>(out), ctx, ndr::BOTH);
    *read = ndr->offset;
    talloc_free(ctx);
    return err;
}

// The bytes that record n packs to, as hex, or the error; `code` receives the error.
std::string push(const Type* t, uint32_t flags, const Numbers& n, uint32_t* code) {
    ndr_push* ndr = ndr_push_init_ctx(nullptr);
    ndr->flags = flags;
    int err = ndr::push_type(ndr, t, reinterpret_cast<const uint8_t*>(&n), ndr::BOTH);
    *code = uint32_t(err);
    std::string out = err ? "error " + std::to_string(err) : harness::hex(ndr->data, ndr->offset);
    talloc_free(ndr);
    return out;
}

TEST(Numbers, ReadTogetherAsOneByOne) {
    for (const Type* t : {&kKept, &kOnTheFly}) {
        for (const Encoding& e : kEncodings) {
            SCOPED_TRACE(std::string(e.what) + (t->cache ? ", kept" : ", on the fly"));
            std::vector<uint8_t> bytes = harness::unhex(e.hex);
            Numbers n;
            uint32_t read;
            ASSERT_EQ(pull(t, e.flags, bytes, &n, &read), NDR_ERR_SUCCESS);
            EXPECT_EQ(read, bytes.size());
            EXPECT_EQ(n.a, 0x0201);
            EXPECT_EQ(uint32_t(n.w), 0x11223344u);
            EXPECT_EQ(n.t, 0x0102030455667788u);
            EXPECT_EQ(n.b[0], 0xaa);
            EXPECT_EQ(n.b[2], 0xcc);
            EXPECT_EQ(n.in.x, 1);
            EXPECT_EQ(n.in.y, 2u);
            EXPECT_EQ(uint32_t(n.e), 3u);
            // And it packs to the same bytes.
            EXPECT_EQ(push(t, e.flags, n, &read), harness::hex(bytes.data(), bytes.size()));
            // Every shorter message is refused as too short, wherever it ends.
            for (size_t len = 0; len < bytes.size(); len++) {
                std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(len));
                EXPECT_EQ(pull(t, e.flags, cut, &n, &read), NDR_ERR_BUFSIZE) << len << " bytes";
            }
        }
    }
}

TEST(Numbers, RefuseAnEnumerationTooWideForTheWire) {
    Numbers n{};
    n.e = enum16(0x10000);
    for (const Type* t : {&kKept, &kOnTheFly}) {
        uint32_t code;
        push(t, 0, n, &code);
        EXPECT_EQ(code, uint32_t(NDR_ERR_RANGE));
    }
}

TEST(Numbers, RefuseAWordTooWideForTheRecord) {
    std::vector<uint8_t> bytes = harness::unhex(kEncodings[2].hex);
    bytes[12] = 1; // the word's fifth byte: 2^32 and above
    for (const Type* t : {&kKept, &kOnTheFly}) {
        Numbers n;
        uint32_t read;
        EXPECT_EQ(pull(t, LIBNDR_FLAG_NDR64, bytes, &n, &read), NDR_ERR_RANGE);
    }
}

} // namespace
