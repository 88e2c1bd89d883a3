// Texts on the wire: UTF-8 in the record, UTF-16 units in either byte order, refused where
// either side is broken; a text held in place fills the row's extent of 128 units with NULs.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "host/ndr/ndr.h"
#include "librpc/gen_ndr/records/domain_info.h"
#include "librpc/gen_ndr/records/op_secure_channel.h"
#include "librpc/gen_ndr/records/siblings.h"
#include "librpc/gen_ndr/records/sites.h"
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

// ---- conversion: every text goes through one routine a direction --------------------------
// Faults lie after ASCII runs of every length up to two words, so that a fault inside, at the
// edge of or just past a run taken a word at a time is found. Each case ends the text, or is
// followed by one ASCII character, or by a run that is taken a word at a time.

constexpr size_t kLongestRun = 17;

// Texts that go both ways: their UTF-8 and their UTF-16 units.
struct Both {
    const char* what;
    const char* text;
    const char* units; // hex, big-endian unit by unit
};

const Both kBoth[] = {
    {"the last one-byte form", "\x7f", "007f"},
    {"the first two-byte form", "\xc2\x80", "0080"},
    {"the last two-byte form", "\xdf\xbf", "07ff"},
    {"the first three-byte form", "\xe0\xa0\x80", "0800"},
    {"the last before the surrogates", "\xed\x9f\xbf", "d7ff"},
    {"the first after the surrogates", "\xee\x80\x80", "e000"},
    {"the last three-byte form", "\xef\xbf\xbf", "ffff"},
    {"the first four-byte form, a pair", "\xf0\x90\x80\x80", "d800dc00"},
    {"the last character, the last pair", "\xf4\x8f\xbf\xbf", "dbffdfff"},
    {"mixed",
     "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80"
     "a\xc3\xa9",
     "00e965e5d83dde00006100e9"},
    {"a run of three-byte forms", "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5",
     "65e565e565e565e565e5"},
};

struct Utf8Case {
    const char* what;
    const char* bytes;
    const char* units; // hex of its UTF-16 units, big-endian unit by unit; null: refused
};

const Utf8Case kBrokenUtf8[] = {
    {"a lone continuation byte", "\x80", nullptr},
    {"the last continuation byte alone", "\xbf", nullptr},
    {"an overlong NUL", "\xc0\x80", nullptr},
    {"an overlong two-byte form", "\xc1\xbf", nullptr},
    {"an overlong three-byte form", "\xe0\x9f\xbf", nullptr},
    {"an overlong four-byte form", "\xf0\x8f\xbf\xbf", nullptr},
    {"an encoded lead surrogate", "\xed\xa0\x80", nullptr},
    {"an encoded trail surrogate", "\xed\xbf\xbf", nullptr},
    {"an encoded surrogate pair", "\xed\xa0\xbd\xed\xb8\x80", nullptr},
    {"past the last character", "\xf4\x90\x80\x80", nullptr},
    {"a lead above the four-byte forms", "\xf5\x80\x80\x80", nullptr},
    {"a five-byte form", "\xf8\x88\x80\x80\x80", nullptr},
    {"0xfe", "\xfe", nullptr},
    {"0xff", "\xff", nullptr},
    {"two bytes cut short at the end", "\xc3", nullptr},
    {"three bytes cut short at the end", "\xe6\x97", nullptr},
    {"four bytes cut short at the end", "\xf0\x9f\x98", nullptr},
    {"cut short before ASCII",
     "\xc3"
     "a",
     nullptr},
    {"cut short before another lead", "\xe6\x97\xc3\xa9", nullptr},
    {"an encoded surrogate after a run of three-byte forms",
     "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xed\xa0\x80", nullptr},
    {"cut short after a run of three-byte forms", "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97", nullptr},
};

std::vector<Utf8Case> utf8_cases() {
    std::vector<Utf8Case> cases;
    for (const Both& c : kBoth)
        cases.push_back({c.what, c.text, c.units});
    cases.insert(cases.end(), std::begin(kBrokenUtf8), std::end(kBrokenUtf8));
    return cases;
}

std::vector<uint16_t> units_of(const char* hex) {
    std::vector<uint8_t> b = harness::unhex(hex);
    std::vector<uint16_t> u;
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        u.push_back(uint16_t(b[i] << 8 | b[i + 1]));
    return u;
}

std::vector<uint16_t> ascii_units(const std::string& s) {
    return std::vector<uint16_t>(s.begin(), s.end());
}

std::string wire_units(const std::vector<uint16_t>& units, bool big) {
    std::string out;
    for (uint16_t u : units) {
        uint8_t b[2] = {uint8_t(big ? u >> 8 : u), uint8_t(big ? u : u >> 8)};
        out += hex(b, 2);
    }
    return out;
}

// The words of a text behind a pointer, in the context's byte order and word width.
std::string word(uint64_t v, uint32_t flags) {
    unsigned w = (flags & LIBNDR_FLAG_NDR64) ? 8 : 4;
    uint8_t b[8];
    for (unsigned i = 0; i < w; i++)
        b[(flags & LIBNDR_FLAG_BIGENDIAN) ? w - 1 - i : i] = uint8_t(v >> (8 * i));
    return hex(b, w);
}

// netr_ServerReqChallenge's input: server_name behind a unique pointer, computer_name "y",
// then the 8 bytes of the credential.
std::string challenge_in(const std::vector<uint16_t>& server, uint32_t flags) {
    bool big = flags & LIBNDR_FLAG_BIGENDIAN;
    bool n64 = flags & LIBNDR_FLAG_NDR64;
    auto pad = [&](std::string& s) {
        while (s.size() / 2 % (n64 ? 8 : 4))
            s += "00";
    };
    std::vector<uint16_t> with_nul = server;
    with_nul.push_back(0);
    std::string s = word(0x20000, flags);
    s += word(with_nul.size(), flags) + word(0, flags) + word(with_nul.size(), flags) +
         wire_units(with_nul, big);
    pad(s);
    s += word(2, flags) + word(0, flags) + word(2, flags) + wire_units({'y', 0}, big);
    return s + "0102030405060708";
}

const uint32_t kEncodings[] = {0, LIBNDR_FLAG_BIGENDIAN, LIBNDR_FLAG_NDR64};

int pack_challenge(void* ctx, const char* server, uint32_t flags, std::string* out) {
    netr_Credential cred{{1, 2, 3, 4, 5, 6, 7, 8}};
    netr_ServerReqChallenge r{};
    r.in.server_name = server;
    r.in.computer_name = "y";
    r.in.credentials = {&cred, nullptr};
    ndr_push* ndr = ndr_push_init_ctx(ctx);
    ndr->flags = flags;
    int err = ndr_push_operation(ndr, NDR_IN, type_of<netr_ServerReqChallenge>(), &r);
    *out = hex(ndr->data, ndr->offset);
    return err;
}

int pull_challenge(void* ctx, const std::string& message, uint32_t flags, std::string* server) {
    std::vector<uint8_t> b = harness::unhex(message);
    kelta::DATA_BLOB in{b.data(), b.size()};
    netr_ServerReqChallenge r{};
    ndr_pull* ndr = ndr_pull_init_blob(&in, ctx);
    ndr->flags = flags;
    int err = ndr_pull_operation(ndr, NDR_IN, type_of<netr_ServerReqChallenge>(), &r, ctx);
    if (!err && ndr->offset != ndr->data_size)
        err = NDR_ERR_UNREAD_BYTES;
    if (!err)
        *server = r.in.server_name;
    return err;
}

TEST(Texts, Utf8GoesOutAsItsUtf16UnitsOrIsRefused) {
    for (const Utf8Case& c : utf8_cases()) {
        for (size_t run = 0; run <= kLongestRun; run++) {
            for (const char* after : {"", "z", "0123456789"}) {
                SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(run) +
                             " ASCII bytes, before \"" + after + "\"");
                void* ctx = talloc_new(nullptr);
                std::string ascii(run, 'a'), text = ascii + c.bytes + after;
                std::vector<uint16_t> units = ascii_units(ascii);
                if (c.units) {
                    for (uint16_t u : units_of(c.units))
                        units.push_back(u);
                    for (const char* a = after; *a; a++)
                        units.push_back(uint16_t(*a));
                }
                for (uint32_t flags : kEncodings) {
                    std::string got;
                    int err = pack_challenge(ctx, text.c_str(), flags, &got);
                    EXPECT_EQ(err, c.units ? NDR_ERR_SUCCESS : NDR_ERR_CHARCNV) << "flags " << flags;
                    if (c.units) {
                        EXPECT_EQ(got, challenge_in(units, flags)) << "flags " << flags;
                    }
                }
                // A counted string and a text in place convert alike.
                lsa_String counted{text.c_str()};
                kelta::DATA_BLOB out{};
                int err = ndr_push_struct_blob(&out, ctx, &counted, type_of<lsa_String>());
                EXPECT_EQ(err, c.units ? NDR_ERR_SUCCESS : NDR_ERR_CHARCNV);
                if (c.units) {
                    std::string bytes = hex(out.data, out.length);
                    EXPECT_EQ(bytes.substr(bytes.size() - 4 * units.size()), wire_units(units, false));
                }
                netr_OsVersionInfoEx v{};
                v.CSDVersion = text.c_str();
                err = ndr_push_struct_blob(&out, ctx, &v, type_of<netr_OsVersionInfoEx>());
                EXPECT_EQ(err, c.units ? NDR_ERR_SUCCESS : NDR_ERR_CHARCNV);
                talloc_free(ctx);
            }
        }
    }
}

struct Utf16Case {
    const char* what;
    const char* units; // hex, big-endian unit by unit
    const char* text;  // its UTF-8; null: refused
};

const Utf16Case kBrokenUtf16[] = {
    {"a lead surrogate last", "d800", nullptr},
    {"a lead surrogate before ASCII", "d8000041", nullptr},
    {"a lead surrogate before another lead", "dbffd800dc00", nullptr},
    {"a lead surrogate before a unit past the trails", "d800e000", nullptr},
    {"a lone trail surrogate", "dc00", nullptr},
    {"the last trail surrogate alone", "dfff", nullptr},
    {"a pair the wrong way round", "dc00d800", nullptr},
    {"a lone trail surrogate after a run of three-byte forms", "65e565e565e565e5dc00", nullptr},
};

std::vector<Utf16Case> utf16_cases() {
    std::vector<Utf16Case> cases;
    for (const Both& c : kBoth)
        cases.push_back({c.what, c.units, c.text});
    cases.insert(cases.end(), std::begin(kBrokenUtf16), std::end(kBrokenUtf16));
    return cases;
}

// Runs of every length up to two words, and runs that make a text long enough to be written
// where it stays, widened at its first unit past ASCII.
std::vector<size_t> ascii_runs() {
    std::vector<size_t> runs;
    for (size_t run = 0; run <= kLongestRun; run++)
        runs.push_back(run);
    runs.insert(runs.end(), {64, 65, 131});
    return runs;
}

TEST(Texts, Utf16ComesInAsItsUtf8OrIsRefused) {
    for (const Utf16Case& c : utf16_cases()) {
        for (size_t run : ascii_runs()) {
            for (const char* after : {"", "z", "0123456789"}) {
                SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(run) +
                             " ASCII units, before \"" + after + "\"");
                void* ctx = talloc_new(nullptr);
                std::string ascii(run, 'a');
                std::vector<uint16_t> units = ascii_units(ascii);
                for (uint16_t u : units_of(c.units))
                    units.push_back(u);
                for (const char* a = after; *a; a++)
                    units.push_back(uint16_t(*a));
                std::string want = ascii + (c.text ? std::string(c.text) + after : "");
                for (uint32_t flags : kEncodings) {
                    std::string got;
                    int err = pull_challenge(ctx, challenge_in(units, flags), flags, &got);
                    EXPECT_EQ(err, c.text ? NDR_ERR_SUCCESS : NDR_ERR_CHARCNV) << "flags " << flags;
                    if (c.text) {
                        EXPECT_EQ(got, want) << "flags " << flags;
                    }
                }
                // A counted string: its units without a NUL, ending the message.
                uint16_t bytes = uint16_t(2 * units.size());
                std::string counted = wire_units({bytes, bytes}, false) + "00000200" + word(units.size(), 0) +
                                      word(0, 0) + word(units.size(), 0) + wire_units(units, false);
                std::vector<uint8_t> b = harness::unhex(counted);
                kelta::DATA_BLOB in{b.data(), b.size()};
                lsa_String back{};
                int err = ndr_pull_struct_blob_all(&in, ctx, &back, type_of<lsa_String>());
                EXPECT_EQ(err, c.text ? NDR_ERR_SUCCESS : NDR_ERR_CHARCNV);
                if (c.text) {
                    EXPECT_EQ(std::string(back.string), want);
                }
                talloc_free(ctx);
            }
        }
    }
}

// More counted strings than packing keeps converted between its two phases, short and long,
// some not ASCII, one null and one empty: each goes out as its own units where the rules put
// them, and comes back.
TEST(Texts, AListOfCountedStringsGoesOutAsEachOnesUnitsInOrder) {
    struct Text {
        std::string utf8;
        std::u16string units;
        bool null;
    };
    std::vector<Text> texts;
    for (int i = 0; i < 8; i++)
        texts.push_back({"site" + std::to_string(i), u"site" + std::u16string(1, char16_t(u'0' + i)), false});
    auto repeat = [](const auto& piece, int n) {
        std::remove_cvref_t<decltype(piece)> out;
        for (int i = 0; i < n; i++)
            out += piece;
        return out;
    };
    texts.push_back(
        {repeat(std::string("\xe6\x97\xa5"), 300), repeat(std::u16string(u"\u65e5"), 300), false});
    texts.push_back({"", u"", true});
    texts.push_back({"", u"", false});
    texts.push_back(
        {repeat(std::string("\xc3\xa9t\xc3\xa9"), 90), repeat(std::u16string(u"\u00e9t\u00e9"), 90), false});
    texts.push_back({std::string(200, 'x'), std::u16string(200, u'x'), false});
    for (size_t i = 0, n = texts.size(); i < n; i++)
        if (!texts[i].null)
            texts.push_back({"\xf0\x9f\x98\x80" + texts[i].utf8, u"\U0001f600" + texts[i].units, false});

    void* ctx = talloc_new(nullptr);
    std::vector<lsa_String> items;
    for (const Text& t : texts)
        items.push_back(lsa_String{t.null ? nullptr : t.utf8.c_str()});
    netr_DsRAddressToSitenamesWCtr ctr{};
    ctr.count = uint32_t(items.size());
    // The array must be a talloc allocation: the walker bounds it by its size.
    auto* held =
        static_cast<lsa_String*>(talloc_memdup(ctx, items.data(), items.size() * sizeof(lsa_String)));
    ctr.sitename.p = held;

    auto le = [](uint64_t v, unsigned n) {
        std::string out;
        for (unsigned i = 0; i < n; i++) {
            uint8_t b = uint8_t(v >> (8 * i));
            out += hex(&b, 1);
        }
        return out;
    };
    std::string want = le(texts.size(), 4) + le(0x20000, 4) + le(texts.size(), 4);
    uint32_t id = 0x20004;
    for (const Text& t : texts) {
        want += le(2 * t.units.size(), 2) + le(2 * t.units.size(), 2) + le(t.null ? 0 : id, 4);
        id += t.null ? 0 : 4;
    }
    for (const Text& t : texts) {
        if (t.null)
            continue;
        want += le(t.units.size(), 4) + le(0, 4) + le(t.units.size(), 4);
        for (char16_t u : t.units)
            want += le(u, 2);
        if (t.units.size() % 2 && &t != &texts.back())
            want += "0000";
    }
    kelta::DATA_BLOB out{};
    ASSERT_EQ(ndr_push_struct_blob(&out, ctx, &ctr, type_of<netr_DsRAddressToSitenamesWCtr>()),
              NDR_ERR_SUCCESS);
    EXPECT_EQ(hex(out.data, out.length), want);
    netr_DsRAddressToSitenamesWCtr back{};
    ASSERT_EQ(ndr_pull_struct_blob_all(&out, ctx, &back, type_of<netr_DsRAddressToSitenamesWCtr>()),
              NDR_ERR_SUCCESS);
    ASSERT_EQ(back.count, texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        SCOPED_TRACE(i);
        if (texts[i].null) {
            EXPECT_EQ(back.sitename.p[i].string, nullptr);
        } else {
            ASSERT_NE(back.sitename.p[i].string, nullptr);
            EXPECT_EQ(std::string(back.sitename.p[i].string), texts[i].utf8);
        }
    }
    talloc_free(ctx);
}

} // namespace
