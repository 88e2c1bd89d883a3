// The printed form: one member a line, indented by nesting; texts quoted, SIDs and GUIDs as
// their text, bytes as hex, secrets redacted, arrays never read beyond what they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/ndr/ndr.h"
#include "tests/ndr/harness.h"

namespace {

struct Printed {
    const char* what;
    const char* values; // JSON values of a structure, or of an operation's input
    const char* text;
};

const Printed kPrinted[] = {
    {"texts, a SID and a GUID",
     R"({"@":"netlogon.netr_DomainTrust","netbios_name":"x","dns_name":null,"trust_flags":5,
         "parent_index":0,"trust_type":2,"trust_attributes":32,
         "sid":{"@":"security.dom_sid","text":"S-1-5-21-1-2"},
         "guid":{"@":"misc.GUID","text":"e803a485-41c3-f0d7-d210-fe37c9147578"}})",
     "v: struct netr_DomainTrust\n"
     "    netbios_name: \"x\"\n"
     "    dns_name: NULL\n"
     "    trust_flags: 5\n"
     "    parent_index: 0\n"
     "    trust_type: 2\n"
     "    trust_attributes: 32 (0x20)\n"
     "    sid: S-1-5-21-1-2\n"
     "    guid: e803a485-41c3-f0d7-d210-fe37c9147578\n"},
    {"a secret",
     R"({"@":"netlogon.netr_USER_KEY16","length":16,"size":16,"flags":0,
         "pwd":{"@":"samr.Password","data":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]}})",
     "v: struct netr_USER_KEY16\n"
     "    length: 16 (0x10)\n"
     "    size: 16 (0x10)\n"
     "    flags: 0\n"
     "    pwd: <redacted>\n"},
    {"a counted string with a quote, a null SID",
     R"({"@":"lsa.RefDomain","name":{"@":"lsa.StringLarge","string":"a\"b"},"sid":null})",
     "v: struct lsa_RefDomain\n"
     "    name: \"a\\\"b\"\n"
     "    sid: NULL\n"},
    {"bytes and a union",
     R"({"@":"lsa.ForestTrustRecord","flags":1,"type":3,"time":0,
         "data":{"@":"lsa.ForestTrustBytes","length":2,"data":[171,205]}})",
     "v: struct lsa_ForestTrustRecord\n"
     "    flags: 1\n"
     "    type: 3\n"
     "    time: 0\n"
     "    data: union lsa_ForestTrustData (level 3)\n"
     "        bytes: struct lsa_ForestTrustBytes\n"
     "            length: 2\n"
     "            data: abcd\n"},
    {"a count above the items held",
     R"({"@":"samr.RidWithAttributeArray","rids":[{"@":"samr.RidWithAttribute","rid":7,"attributes":0}],
         "count":5})",
     "v: struct samr_RidWithAttributeArray\n"
     "    count: 5\n"
     "    rids: array of 1\n"
     "        [0]: struct samr_RidWithAttribute\n"
     "            rid: 7\n"
     "            attributes: 0\n"},
    {"an operation's input",
     R"({"@":"netlogon.netr_ServerReqChallenge","in_server_name":null,"in_computer_name":"WS07",
         "in_credentials":{"@":"netlogon.netr_Credential","data":[1,2,3,4,5,6,7,8]}})",
     "call: struct netr_ServerReqChallenge\n"
     "    in: struct netr_ServerReqChallenge\n"
     "        server_name: NULL\n"
     "        computer_name: \"WS07\"\n"
     "        credentials: struct netr_Credential\n"
     "            data: 0102030405060708\n"},
};

class Printing : public ::testing::TestWithParam<Printed> {};

TEST_P(Printing, ShowsTheTree) {
    const Printed& c = GetParam();
    json::Value v = json::parse(c.values);
    const kelta::Type* t = harness::find_type(json::text(v.at("@")));
    ASSERT_NE(t, nullptr);
    void* ctx = talloc_new(nullptr);
    auto* rec = static_cast<uint8_t*>(talloc_zero_size(ctx, t->size));
    harness::fill(rec, t, rec, v);
    char* text = t->shape == kelta::Shape::operation ? ndr_print_function_string(ctx, t, "call", NDR_IN, rec)
                                                     : ndr_print_struct_string(ctx, t, "v", rec);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.text) << c.what;
    talloc_free(ctx);
}

INSTANTIATE_TEST_SUITE_P(All, Printing, ::testing::ValuesIn(kPrinted),
                         [](const ::testing::TestParamInfo<Printed>& info) {
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// A record the printer cannot serve is that, not memory run out: the caller learns which.
TEST(PrintFailure, NamesWhatFailed) {
    const kelta::Type* op = harness::find_type("netlogon.netr_ServerReqChallenge");
    const kelta::Type* st = harness::find_type("netlogon.netr_Credential");
    ASSERT_NE(op, nullptr);
    ASSERT_NE(st, nullptr);
    void* ctx = talloc_new(nullptr);
    void* rec = talloc_zero_size(ctx, std::max(op->size, st->size));
    int err = NDR_ERR_SUCCESS;
    EXPECT_EQ(ndr_print_struct_string(ctx, op, "v", rec, &err), nullptr);
    EXPECT_EQ(err, NDR_ERR_INVALID);
    err = NDR_ERR_SUCCESS;
    EXPECT_EQ(ndr_print_function_string(ctx, st, "call", NDR_IN, rec, &err), nullptr);
    EXPECT_EQ(err, NDR_ERR_INVALID);
    talloc_free(ctx);
}

} // namespace
