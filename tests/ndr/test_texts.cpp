// A text held in place: its UTF-16 units, then NULs up to the row's extent of 128 units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/ndr/ndr.h"
#include "librpc/gen_ndr/records/domain_info.h"
#include "tests/ndr/harness.h"

namespace {

using harness::hex;
using kelta::type_of;

constexpr size_t kTextAt = 20, kExtent = 128; // five numbers before the text

struct InPlace {
    const char* text;
    const char* units; // hex of its UTF-16 units, little-endian
};

// ASCII runs before, between and after other characters, one outside the 16-bit range.
const InPlace kTexts[] = {
    {"", ""},
    {"ab\xc3\xa9\xf0\x9f\x98\x80"
     "c",
     "61006200e9003dd800de6300"},
    {"\xe4\xb8\xad x", "2d4e20007800"},
};

TEST(Texts, InPlaceGoOutAsTheirUnitsPaddedWithNulsAndComeBack) {
    for (const InPlace& c : kTexts) {
        SCOPED_TRACE(c.units);
        void* ctx = talloc_new(nullptr);
        netr_OsVersionInfoEx v{};
        v.CSDVersion = c.text;
        kelta::DATA_BLOB out;
        ASSERT_EQ(ndr_push_struct_blob(&out, ctx, &v, type_of<netr_OsVersionInfoEx>()), NDR_ERR_SUCCESS);
        ASSERT_GE(out.length, kTextAt + 2 * kExtent);
        std::string want =
            std::string(c.units) + std::string(2 * (2 * kExtent - std::strlen(c.units) / 2), '0');
        EXPECT_EQ(hex(out.data + kTextAt, 2 * kExtent), want);
        netr_OsVersionInfoEx back{};
        ASSERT_EQ(ndr_pull_struct_blob_all(&out, ctx, &back, type_of<netr_OsVersionInfoEx>()),
                  NDR_ERR_SUCCESS);
        EXPECT_STREQ(back.CSDVersion, c.text);
        talloc_free(ctx);
    }
}

TEST(Texts, InPlaceTakeTheirWholeExtentAndNoMore) {
    void* ctx = talloc_new(nullptr);
    kelta::DATA_BLOB out;
    std::string full(kExtent - 1, 'a');
    full += "\xc3\xa9"; // 128 units, the last not ASCII: no NUL is left room for, nor needed
    netr_OsVersionInfoEx v{};
    v.CSDVersion = full.c_str();
    ASSERT_EQ(ndr_push_struct_blob(&out, ctx, &v, type_of<netr_OsVersionInfoEx>()), NDR_ERR_SUCCESS);
    EXPECT_EQ(hex(out.data + kTextAt + 2 * (kExtent - 1), 4), "e9000000");
    netr_OsVersionInfoEx back{};
    ASSERT_EQ(ndr_pull_struct_blob_all(&out, ctx, &back, type_of<netr_OsVersionInfoEx>()), NDR_ERR_SUCCESS);
    EXPECT_EQ(std::string(back.CSDVersion), full);
    std::string over = full + "b";
    v.CSDVersion = over.c_str();
    EXPECT_EQ(ndr_push_struct_blob(&out, ctx, &v, type_of<netr_OsVersionInfoEx>()), NDR_ERR_STRING);
    talloc_free(ctx);
}

} // namespace
