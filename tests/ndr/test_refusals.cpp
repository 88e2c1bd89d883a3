// What is refused, packing and unpacking: small hand-made messages and records, each with the
// error it must give. A refused message leaves a record that is safe to print and release,
// and nothing in proportion to a count that was refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/ndr/ndr.h"
#include "librpc/gen_ndr/records/domain_info.h"
#include "librpc/gen_ndr/records/logon.h"
#include "librpc/gen_ndr/records/op_secure_channel.h"
#include "tests/ndr/harness.h"

namespace {

using kelta::Type;

struct Refusal {
    const char* what;
    const char* type;   // Python name of a structure or operation
    int direction;      // 0 for a structure
    uint32_t flags;     // encoding of an operation
    const char* hex;    // the message
    int code;           // the error it must give
    const char* inputs; // for an answer: the inputs set first (JSON values), or null
};

constexpr uint32_t N64 = LIBNDR_FLAG_NDR64;

const Refusal kRefusals[] = {
    {"too few bytes", "netlogon.netr_Credential", 0, 0, "01020304050607", NDR_ERR_BUFSIZE, nullptr},
    {"a byte left over", "netlogon.netr_Credential", 0, 0, "010203040506070809", NDR_ERR_UNREAD_BYTES,
     nullptr},
    {"offset other than 0", "lsa.String", 0, 0,
     "0200020000000200"
     "010000000100000001000000"
     "4100",
     NDR_ERR_OFFSET, nullptr},
    {"count above its maximum", "lsa.String", 0, 0,
     "0400040000000200"
     "010000000000000002000000"
     "41004200",
     NDR_ERR_LENGTH, nullptr},
    {"count disagreeing with the length", "lsa.String", 0, 0,
     "0400040000000200"
     "010000000000000001000000"
     "4100",
     NDR_ERR_ARRAY_SIZE, nullptr},
    {"broken UTF-16", "lsa.String", 0, 0,
     "0200020000000200"
     "010000000000000001000000"
     "00d8",
     NDR_ERR_CHARCNV, nullptr},
    {"broken UTF-16 after ASCII: a lead surrogate last", "lsa.String", 0, 0,
     "0600060000000200"
     "030000000000000003000000"
     "4100420000d8",
     NDR_ERR_CHARCNV, nullptr},
    {"broken UTF-16 after ASCII: a lead surrogate before a letter", "lsa.String", 0, 0,
     "0600060000000200"
     "030000000000000003000000"
     "410000d84200",
     NDR_ERR_CHARCNV, nullptr},
    {"a count the bytes left cannot hold", "samr.RidWithAttributeArray", 0, 0,
     "00000010"
     "00000200"
     "00000010"
     "0100000002000000",
     NDR_ERR_LENGTH, nullptr},
    {"a count disagreeing with its count member", "samr.RidWithAttributeArray", 0, 0,
     "02000000"
     "00000200"
     "01000000"
     "0100000002000000",
     NDR_ERR_ARRAY_SIZE, nullptr},
    {"sixteen sub-authorities", "security.dom_sid", 0, 0,
     "0110000000000005"
     "01000000010000000100000001000000010000000100000001000000010000000100000001000000"
     "010000000100000001000000010000000100000001000000",
     NDR_ERR_RANGE, nullptr},
    {"a SID count disagreeing with the SID", "lsa.SidEntry", 0, 0,
     "00000200"
     "02000000"
     "0101000000000005"
     "15000000",
     NDR_ERR_ARRAY_SIZE, nullptr},
    {"a level disagreeing with its switch member", "lsa.ForestTrustRecord", 0, 0,
     "00000000"
     "0200"
     "0000"
     "0000000000000000"
     "0100"
     "0000"
     "00000000"
     "00000000",
     NDR_ERR_BAD_SWITCH, nullptr},
    {"a level with no arm and no default", "netlogon.netr_LogonGetCapabilities", NDR_OUT, 0,
     "000000000000000000000000"
     "03000000"
     "00000000"
     "00000000",
     NDR_ERR_BAD_SWITCH, "{\"in_query_level\":3}"},
    {"an answer's count disagreeing with the input that counts it", "dorvex.dvint_UnixIDs2Sids", NDR_OUT, 0,
     "01000000"
     "11111111"
     "0100"
     "0000",
     NDR_ERR_ARRAY_SIZE, "{\"in_num_ids\":2}"},
    {"text without its NUL", "netlogon.netr_ServerReqChallenge", NDR_IN, 0,
     "00000200"
     "020000000000000002000000"
     "41004200",
     NDR_ERR_STRING, nullptr},
    {"broken UTF-16 text", "netlogon.netr_ServerReqChallenge", NDR_IN, 0,
     "00000200"
     "020000000000000002000000"
     "00dc0000",
     NDR_ERR_CHARCNV, nullptr},
    {"an NDR64 count above 32 bits", "netlogon.netr_ServerReqChallenge", NDR_IN, N64,
     "0000020000000000"
     "0200000001000000"
     "0000000000000000"
     "0200000000000000"
     "41000000",
     NDR_ERR_NDR64_WORD, nullptr},
    {"a huge text count", "netlogon.netr_ServerReqChallenge", NDR_IN, 0,
     "00000200"
     "ffffff0f00000000ffffff0f"
     "41000000",
     NDR_ERR_LENGTH, nullptr},
    {"disguised counts other than their own", "netlogon.netr_OsVersionContainer", 0, 0, "1000100000000200",
     NDR_ERR_ARRAY_SIZE, nullptr},
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, Unpacking) {
    const Refusal& r = GetParam();
    const Type* t = harness::find_type(r.type);
    ASSERT_NE(t, nullptr) << r.type;
    void* ctx = talloc_new(nullptr);
    void* owner = talloc_new(ctx);
    auto* rec = static_cast<uint8_t*>(talloc_zero_size(ctx, t->size));
    std::vector<uint8_t> bytes = harness::unhex(r.hex);
    kelta::DATA_BLOB in{bytes.data(), bytes.size()};
    int err;
    if (!r.direction) {
        err = ndr_pull_struct_blob_all(&in, owner, rec, t);
    } else {
        if (r.inputs)
            harness::fill(owner, t, rec, json::parse(r.inputs));
        ndr_pull* ndr = ndr_pull_init_blob(&in, ctx);
        ndr->flags = r.flags;
        err = ndr_pull_operation(ndr, r.direction, t, rec, owner);
        if (!err && ndr->offset != ndr->data_size)
            err = NDR_ERR_UNREAD_BYTES;
    }
    EXPECT_EQ(err, r.code) << r.what << ": " << ndr_map_error2string(err);
    EXPECT_STRNE(ndr_map_error2string(err), "unknown NDR error");
    // What was read is safe to print and release, and every pointer it holds is owned. It prints,
    // or is refused as packing refuses a union whose level has no arm or selects another arm.
    int perr = 0;
    if (!(r.direction ? ndr_print_function_string(ctx, t, "call", r.direction, rec, &perr)
                      : ndr_print_struct_string(ctx, t, "value", rec, &perr))) {
        EXPECT_TRUE(ndr_print_refuses_union(perr)) << ndr_map_error2string(perr);
    }
    for (const auto& p : harness::check_owners(t, rec, owner))
        ADD_FAILURE() << p;
    EXPECT_LT(talloc_total_size(owner), 4096u) << "allocated in proportion to a refused count";
    talloc_free(ctx);
}

INSTANTIATE_TEST_SUITE_P(All, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             std::string n = info.param.what;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

TEST(Unpacking, MayLeaveBytesUnreadWhenAsked) {
    void* ctx = talloc_new(nullptr);
    netr_Credential c{};
    std::vector<uint8_t> bytes = harness::unhex("010203040506070809");
    kelta::DATA_BLOB in{bytes.data(), bytes.size()};
    EXPECT_EQ(ndr_pull_struct_blob(&in, ctx, &c, kelta::type_of<netr_Credential>()), NDR_ERR_SUCCESS);
    EXPECT_EQ(c.data[7], 8);
    talloc_free(ctx);
}

// The level of an output union is switched by an input: the level on the wire decides.
TEST(Unpacking, AnOutputUnionFollowsTheWireLevel) {
    void* ctx = talloc_new(nullptr);
    netr_LogonGetCapabilities r{};
    r.in.query_level = 1;
    std::vector<uint8_t> bytes = harness::unhex("000000000000000000000000"
                                                "02000000"
                                                "78563412"
                                                "00000000");
    kelta::DATA_BLOB in{bytes.data(), bytes.size()};
    ndr_pull* ndr = ndr_pull_init_blob(&in, ctx);
    ASSERT_EQ(ndr_pull_operation(ndr, NDR_OUT, kelta::type_of<netr_LogonGetCapabilities>(), &r, ctx),
              NDR_ERR_SUCCESS);
    ASSERT_NE(r.out.capabilities, nullptr);
    EXPECT_EQ(r.out.capabilities->arm, 1u);
    EXPECT_EQ(r.out.capabilities->server_capabilities, 0x12345678u);
    EXPECT_EQ(r.in.query_level, 1u);
    talloc_free(ctx);
}

// Unpacking never writes through a pointer the record already holds: another object may
// share its target.
TEST(Unpacking, GivesPointersFreshTargets) {
    void* ctx = talloc_new(nullptr);
    netr_Authenticator shared{};
    shared.timestamp = 7;
    netr_ServerReqChallenge r{};
    r.out.return_credentials = {&shared.cred, nullptr};
    std::vector<uint8_t> bytes = harness::unhex("0102030405060708"
                                                "00000000");
    kelta::DATA_BLOB in{bytes.data(), bytes.size()};
    ndr_pull* ndr = ndr_pull_init_blob(&in, ctx);
    ndr->flags = LIBNDR_FLAG_REF_ALLOC;
    ASSERT_EQ(ndr_pull_operation(ndr, NDR_OUT, kelta::type_of<netr_ServerReqChallenge>(), &r, ctx),
              NDR_ERR_SUCCESS);
    EXPECT_NE(r.out.return_credentials.p, &shared.cred);
    EXPECT_EQ(r.out.return_credentials.owner, r.out.return_credentials.p);
    EXPECT_EQ(talloc_parent(r.out.return_credentials.p), ctx);
    EXPECT_EQ(r.out.return_credentials.p->data[0], 1);
    EXPECT_EQ(shared.cred.data[0], 0);
    talloc_free(ctx);
}

// ---- packing --------------------------------------------------------------------------------

int pack(void* ctx, const void* rec, const Type* t, std::string* hex = nullptr) {
    kelta::DATA_BLOB b{};
    int err = ndr_push_struct_blob(&b, ctx, rec, t);
    if (!err && hex)
        *hex = harness::hex(b.data, b.length);
    return err;
}

template <class T> int pack(void* ctx, const T& rec, std::string* hex = nullptr) {
    return pack(ctx, &rec, kelta::type_of<T>(), hex);
}

// A varying array's size and maximum go out as the larger of the size and the count.
TEST(Packing, AVaryingArrayStatesAtLeastItsCount) {
    void* ctx = talloc_new(nullptr);
    netr_ChallengeResponse r{};
    r.length = 3;
    r.size = 1;
    r.data.p = static_cast<uint8_t*>(talloc_memdup(ctx, "\x01\x02\x03", 3));
    std::string hex;
    ASSERT_EQ(pack(ctx, r, &hex), NDR_ERR_SUCCESS);
    EXPECT_EQ(hex, "0300"
                   "0300"
                   "00000200"
                   "03000000"
                   "00000000"
                   "03000000"
                   "010203");
    r.size = 5;
    ASSERT_EQ(pack(ctx, r, &hex), NDR_ERR_SUCCESS);
    EXPECT_EQ(hex, "0300"
                   "0500"
                   "00000200"
                   "05000000"
                   "00000000"
                   "03000000"
                   "010203");
    talloc_free(ctx);
}

TEST(Packing, RefusesTextThatIsNotUtf8) {
    void* ctx = talloc_new(nullptr);
    EXPECT_EQ(pack(ctx, lsa_String{"\xff"}), NDR_ERR_CHARCNV);
    EXPECT_EQ(pack(ctx, lsa_String{"\xc0\xaf"}), NDR_ERR_CHARCNV) << "an overlong form";
    EXPECT_EQ(pack(ctx, lsa_String{"ab\xff"}), NDR_ERR_CHARCNV) << "after ASCII";
    EXPECT_EQ(pack(ctx, lsa_String{"ab\xed\xa0\x80"}), NDR_ERR_CHARCNV) << "an encoded surrogate";
    talloc_free(ctx);
}

TEST(Packing, RefusesTextTooLongForItsLength) {
    void* ctx = talloc_new(nullptr);
    std::string fits(32767, 'a'), over(32768, 'a');
    EXPECT_EQ(pack(ctx, lsa_String{fits.c_str()}), NDR_ERR_SUCCESS);
    EXPECT_EQ(pack(ctx, lsa_String{over.c_str()}), NDR_ERR_STRING);
    EXPECT_EQ(pack(ctx, lsa_StringLarge{fits.c_str()}), NDR_ERR_STRING) << "its size is one unit more";
    netr_OsVersionInfoEx os{};
    std::string units128(128, 'a'), units129(129, 'a');
    os.CSDVersion = units128.c_str();
    EXPECT_EQ(pack(ctx, os), NDR_ERR_SUCCESS);
    os.CSDVersion = units129.c_str();
    EXPECT_EQ(pack(ctx, os), NDR_ERR_STRING);
    talloc_free(ctx);
}

TEST(Packing, RefusesACountAboveWhatTheArrayHolds) {
    void* ctx = talloc_new(nullptr);
    samr_RidWithAttributeArray a{};
    a.count = 3;
    a.rids.p = static_cast<samr_RidWithAttribute*>(talloc_zero_size(ctx, 2 * sizeof(samr_RidWithAttribute)));
    EXPECT_EQ(pack(ctx, a), NDR_ERR_ARRAY_SIZE);
    a.count = 2;
    EXPECT_EQ(pack(ctx, a), NDR_ERR_SUCCESS);
    talloc_free(ctx);
}

TEST(Packing, AUnionHoldingAnotherArmThanItsLevel) {
    void* ctx = talloc_new(nullptr);
    lsa_ForestTrustRecord r{};
    r.type = kelta::enum16(0); // selects the name
    r.data.arm = 3;            // holds the bytes
    EXPECT_EQ(pack(ctx, r), NDR_ERR_UNION_ARM);
    r.data.arm = 1;
    EXPECT_EQ(pack(ctx, r), NDR_ERR_SUCCESS);
    // Zero-filled: packs as the zero value of the level's arm (an empty domain here).
    r = {};
    r.type = kelta::enum16(2);
    std::string hex;
    ASSERT_EQ(pack(ctx, r, &hex), NDR_ERR_SUCCESS);
    EXPECT_EQ(hex, "00000000"
                   "0200"
                   "0000"
                   "0000000000000000"
                   "0200"
                   "0000"
                   "00000000"
                   "0000000000000000"
                   "0000000000000000");
    talloc_free(ctx);
}

TEST(Packing, RefusesALevelWithNoArm) {
    void* ctx = talloc_new(nullptr);
    netr_Authenticator auth{};
    netr_Capabilities caps{};
    netr_LogonGetCapabilities r{};
    r.in.query_level = 3;
    r.out.capabilities = &caps;
    r.out.return_authenticator = {&auth, nullptr};
    ndr_push* ndr = ndr_push_init_ctx(ctx);
    EXPECT_EQ(ndr_push_operation(ndr, NDR_OUT, kelta::type_of<netr_LogonGetCapabilities>(), &r),
              NDR_ERR_BAD_SWITCH);
    talloc_free(ctx);
}

TEST(Packing, RefusesNullReferencePointers) {
    void* ctx = talloc_new(nullptr);
    netr_Credential cred{};
    netr_ServerReqChallenge r{};
    r.in.credentials = {&cred, nullptr};
    ndr_push* ndr = ndr_push_init_ctx(ctx);
    EXPECT_EQ(ndr_push_operation(ndr, NDR_IN, kelta::type_of<netr_ServerReqChallenge>(), &r),
              NDR_ERR_NULL_POINTER)
        << "computer_name is required";
    r.in.computer_name = "x";
    r.in.credentials = {};
    ndr = ndr_push_init_ctx(ctx);
    EXPECT_EQ(ndr_push_operation(ndr, NDR_IN, kelta::type_of<netr_ServerReqChallenge>(), &r),
              NDR_ERR_NULL_POINTER);
    talloc_free(ctx);
}

TEST(Packing, RefusesNumbersTooWideForTheWire) {
    void* ctx = talloc_new(nullptr);
    lsa_TransName n{};
    n.use = kelta::enum16(0x10000);
    EXPECT_EQ(pack(ctx, n), NDR_ERR_RANGE);
    dom_sid sid{};
    sid.num_auths = 16;
    EXPECT_EQ(pack(ctx, sid), NDR_ERR_RANGE);
    talloc_free(ctx);
}

} // namespace
