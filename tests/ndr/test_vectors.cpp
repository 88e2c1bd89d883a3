// Every structure and operation vector: packing its values gives exactly its bytes in each
// encoding it lists, unpacking the bytes gives the values back, with every allocation hung
// under the one that points to it; and every shorter message is refused, leaving a record
// that is still safe to print and release.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "host/ndr/ndr.h"
#include "tests/ndr/harness.h"

#ifndef KELTA_VECTORS
#error "KELTA_VECTORS must name tests/data/vectors.jsonl"
#endif

namespace {

using kelta::Shape;
using kelta::Type;

struct Case {
    std::string name;     // vector name and encoding, as a test name
    size_t line;          // index in the file
    std::string encoding; // ndr, ndr64, bigendian
};

const std::vector<json::Value>& vectors() {
    static const std::vector<json::Value> all = [] {
        std::vector<json::Value> v;
        std::ifstream in(KELTA_VECTORS);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                v.push_back(json::parse(line));
        return v;
    }();
    return all;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    const auto& all = vectors();
    for (size_t i = 0; i < all.size(); i++) {
        for (const char* enc : {"ndr", "ndr64", "bigendian"}) {
            if (!all[i].contains(enc))
                continue;
            std::string name = json::text(all[i].at("name")) + "_" + enc;
            for (char& c : name)
                if (!isalnum(static_cast<unsigned char>(c)))
                    c = '_';
            out.push_back({name, i, enc});
        }
    }
    return out;
}

// Shown as its name: GoogleTest prints every parameter as it registers the cases.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

uint32_t flags_of(const std::string& enc) {
    if (enc == "ndr64")
        return LIBNDR_FLAG_NDR64;
    if (enc == "bigendian")
        return LIBNDR_FLAG_BIGENDIAN;
    return 0;
}

bool input_key(const std::string& key) {
    return key.rfind("in_", 0) == 0;
}

void expect_none(const std::vector<std::string>& problems) {
    for (const auto& p : problems)
        ADD_FAILURE() << p;
}

class Vectors : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        const json::Value& v = vectors()[GetParam().line];
        values_ = &v.at("values");
        type_ = harness::find_type(json::text(values_->at("@")));
        if (!type_)
            GTEST_SKIP() << json::text(values_->at("@")) << " is not described yet";
        const json::Value& dir = v.at("direction");
        direction_ = dir.is_null() ? 0 : json::text(dir) == "in" ? NDR_IN : NDR_OUT;
        wire_ = harness::unhex(json::text(v.at(GetParam().encoding)));
        flags_ = flags_of(GetParam().encoding);
        ctx_ = talloc_new(nullptr);
    }
    void TearDown() override { talloc_free(ctx_); }

    // Packs `rec` in the case's encoding.
    int pack(const uint8_t* rec, std::vector<uint8_t>* out) {
        if (!direction_) {
            kelta::DATA_BLOB b;
            int err = ndr_push_struct_blob(&b, ctx_, rec, type_);
            if (!err)
                out->assign(b.data, b.data + b.length);
            return err;
        }
        ndr_push* ndr = ndr_push_init_ctx(ctx_);
        ndr->flags = flags_;
        int err = ndr_push_operation(ndr, direction_, type_, rec);
        if (err)
            ADD_FAILURE() << (ndr->error ? ndr->error : "");
        kelta::DATA_BLOB b = ndr_push_blob(ndr);
        out->assign(b.data, b.data + b.length);
        return err;
    }

    // Unpacks `bytes` into a fresh record; allocations hang under the returned owner.
    int unpack(const std::vector<uint8_t>& bytes, uint8_t** rec, void** owner, std::string* why) {
        *owner = talloc_new(ctx_);
        *rec = static_cast<uint8_t*>(talloc_zero_size(ctx_, type_->size));
        kelta::DATA_BLOB in{const_cast<uint8_t*>(bytes.data()), bytes.size()};
        if (!direction_)
            return ndr_pull_struct_blob_all(&in, *owner, *rec, type_);
        // An answer needs the inputs that switch or count it.
        if (direction_ == NDR_OUT)
            harness::fill(*owner, type_, *rec, *values_, input_key);
        ndr_pull* ndr = ndr_pull_init_blob(&in, ctx_);
        ndr->flags = flags_;
        int err = ndr_pull_operation(ndr, direction_, type_, *rec, *owner);
        if (!err && ndr->offset != ndr->data_size)
            err = NDR_ERR_UNREAD_BYTES;
        if (err && ndr->error)
            *why = ndr->error;
        talloc_free(ndr);
        return err;
    }

    char* print(const uint8_t* rec, int* err = nullptr) {
        return direction_ ? ndr_print_function_string(ctx_, type_, "call", direction_, rec, err)
                          : ndr_print_struct_string(ctx_, type_, "value", rec, err);
    }
    // What a damaged message left prints, or is refused as packing refuses a union: one whose
    // level has no arm, or that holds another arm than its level selects.
    void expect_prints(const uint8_t* rec) {
        int err = 0;
        if (!print(rec, &err)) {
            EXPECT_TRUE(ndr_print_refuses_union(err)) << ndr_map_error2string(err);
        }
    }

    const json::Value* values_ = nullptr;
    const Type* type_ = nullptr;
    int direction_ = 0;
    uint32_t flags_ = 0;
    std::vector<uint8_t> wire_;
    void* ctx_ = nullptr;
};

TEST_P(Vectors, PacksToTheBytes) {
    auto* rec = static_cast<uint8_t*>(talloc_zero_size(ctx_, type_->size));
    harness::fill(rec, type_, rec, *values_);
    std::vector<uint8_t> got;
    ASSERT_EQ(pack(rec, &got), NDR_ERR_SUCCESS);
    EXPECT_EQ(harness::hex(got.data(), got.size()), harness::hex(wire_.data(), wire_.size()));
}

TEST_P(Vectors, UnpacksToTheValues) {
    uint8_t* rec;
    void* owner;
    std::string why;
    int err = unpack(wire_, &rec, &owner, &why);
    ASSERT_EQ(err, NDR_ERR_SUCCESS) << ndr_map_error2string(err) << ": " << why;
    expect_none(harness::compare(type_, rec, *values_));
    expect_none(harness::check_owners(type_, rec, owner));
    std::vector<uint8_t> again;
    ASSERT_EQ(pack(rec, &again), NDR_ERR_SUCCESS);
    EXPECT_EQ(harness::hex(again.data(), again.size()), harness::hex(wire_.data(), wire_.size()));
    char* text = print(rec);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text).rfind(direction_ ? "call: struct " : "value: ", 0), 0u) << text;
}

TEST_P(Vectors, RefusesEveryShorterMessage) {
    if (GetParam().encoding == "bigendian")
        GTEST_SKIP() << "the little-endian cases cover the same lengths";
    for (size_t n = 0; n < wire_.size(); n++) {
        std::vector<uint8_t> prefix(wire_.begin(), wire_.begin() + long(n));
        uint8_t* rec;
        void* owner;
        std::string why;
        EXPECT_NE(unpack(prefix, &rec, &owner, &why), NDR_ERR_SUCCESS) << n << " bytes";
        expect_prints(rec);
        talloc_free(owner);
    }
}

// Damaged messages: each is refused or read, and what was read prints, is owned as it must
// be, and releases cleanly (the sanitizer build watches every byte touched).
TEST_P(Vectors, SurvivesDamage) {
    uint32_t seed = 2166136261u;
    for (char c : GetParam().name)
        seed = (seed ^ uint8_t(c)) * 16777619u;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int round = 0; round < 64 && !wire_.empty(); round++) {
        std::vector<uint8_t> bytes = wire_;
        for (int k = 0, n = 1 + int(next() % 3); k < n; k++) {
            uint8_t& b = bytes[next() % bytes.size()];
            b = (next() & 1) ? uint8_t(b ^ (1u << (next() % 8))) : uint8_t(next() % 3 == 0 ? 0xff : next());
        }
        uint8_t* rec;
        void* owner;
        std::string why;
        unpack(bytes, &rec, &owner, &why);
        expect_prints(rec);
        expect_none(harness::check_owners(type_, rec, owner));
        talloc_free(owner);
    }
}

INSTANTIATE_TEST_SUITE_P(All, Vectors, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
