// Checks the status-code tables against data/status-codes.tsv, which is the
// list of codes and names that the bindings promise to know.

#include "host/status/status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef KELTA_STATUS_TSV
#error "KELTA_STATUS_TSV must name data/status-codes.tsv"
#endif

namespace {

struct Row {
    std::string kind;
    uint32_t code;
    std::string name;
};

std::vector<Row> read_tsv() {
    std::ifstream in(KELTA_STATUS_TSV);
    EXPECT_TRUE(in.good()) << "cannot open " << KELTA_STATUS_TSV;
    std::vector<Row> rows;
    std::string line;
    std::getline(in, line); // header: kind, code, name
    EXPECT_EQ(line, "kind\tcode\tname");
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        std::istringstream fields(line);
        Row r;
        std::string code;
        std::getline(fields, r.kind, '\t');
        std::getline(fields, code, '\t');
        std::getline(fields, r.name, '\t');
        r.code = static_cast<uint32_t>(std::stoul(code, nullptr, 16));
        rows.push_back(r);
    }
    return rows;
}

// NTSTATUS codes reported by our own transport that the data file does not list.
const std::vector<Row> kTransportExtras = {
    {"NTSTATUS", 0xC000009A, "STATUS_INSUFFICIENT_RESOURCES"},
    {"NTSTATUS", 0xC0000120, "STATUS_CANCELLED"},
};

std::string s(const char* p) {
    return p == nullptr ? std::string("<null>") : std::string(p);
}

TEST(StatusTable, EveryDocumentedRowIsKnownByName) {
    const auto rows = read_tsv();
    ASSERT_GT(rows.size(), 50u);
    size_t nt = 0, we = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind + " " + r.name);
        if (r.kind == "NTSTATUS") {
            ++nt;
            EXPECT_EQ(s(nt_status_name(r.code)), r.name);
            std::string text = s(get_friendly_nt_error_msg(r.code));
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.rfind("NT code 0x", 0), std::string::npos) << "fell back to hex: " << text;
        } else if (r.kind == "WERROR") {
            ++we;
            EXPECT_EQ(s(win_errstr(r.code)), r.name);
        } else {
            ADD_FAILURE() << "unexpected kind " << r.kind;
        }
    }
    EXPECT_GT(nt, 0u);
    EXPECT_GT(we, 0u);
}

TEST(StatusTable, HoldsExactlyTheDocumentedRowsPlusTransportCodes) {
    std::set<std::pair<uint32_t, std::string>> want_nt, want_we, have_nt, have_we;
    auto rows = read_tsv();
    rows.insert(rows.end(), kTransportExtras.begin(), kTransportExtras.end());
    for (const Row& r : rows) {
        (r.kind == "NTSTATUS" ? want_nt : want_we).insert({r.code, r.name});
    }
    for (const auto& e : kelta::status::nt_table()) {
        have_nt.insert({e.code, e.name});
    }
    for (const auto& e : kelta::status::werror_table()) {
        have_we.insert({e.code, e.name});
    }
    EXPECT_EQ(have_nt, want_nt);
    EXPECT_EQ(have_we, want_we);
}

TEST(StatusTable, SortedStrictlyWithUniqueNamesAndTexts) {
    for (auto table : {kelta::status::nt_table(), kelta::status::werror_table()}) {
        ASSERT_FALSE(table.empty());
        std::set<std::string> names;
        for (size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(table[i].name);
            if (i > 0) {
                EXPECT_LT(table[i - 1].code, table[i].code) << "unsorted or duplicate code";
            }
            EXPECT_TRUE(names.insert(table[i].name).second) << "duplicate name";
            ASSERT_NE(table[i].text, nullptr);
            EXPECT_NE(std::string(table[i].text), "");
        }
    }
}

struct NtCase {
    uint32_t code;
    const char* name; // nullptr: not a known NTSTATUS
    const char* friendly;
};

TEST(StatusLookup, NtCodes) {
    const NtCase cases[] = {
        {0xC0000022, "STATUS_ACCESS_DENIED", "Access denied"},
        {0x00000000, "STATUS_SUCCESS", "Success"},     // first row
        {0xC003000C, "RPC_NT_BAD_STUB_DATA", nullptr}, // last row
        {0xC0000236, "STATUS_CONNECTION_REFUSED", nullptr},
        {0xC000009A, "STATUS_INSUFFICIENT_RESOURCES", nullptr},
        {0xC0000120, "STATUS_CANCELLED", nullptr},
        {0x8000001A, "STATUS_NO_MORE_ENTRIES", nullptr},
        // neighbours of known codes must not match them
        {0xC0000021, nullptr, "NT code 0xc0000021"},
        {0xC0000024, nullptr, "NT code 0xc0000024"},
        {0x12345678, nullptr, "NT code 0x12345678"},
        {0x00000001, nullptr, "NT code 0x00000001"},
        {0xFFFFFFFF, nullptr, "NT code 0xffffffff"},
        {0xC003000D, nullptr, "NT code 0xc003000d"}, // past the last row
        // a WERROR value is not an NTSTATUS
        {0x00000005, nullptr, "NT code 0x00000005"},
    };
    for (const NtCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(s(nt_status_name(c.code)), s(c.name));
        if (c.friendly != nullptr) {
            EXPECT_EQ(s(get_friendly_nt_error_msg(c.code)), c.friendly);
        }
    }
}

TEST(StatusLookup, WerrorCodes) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0x00000005, "ERROR_ACCESS_DENIED"},
        {0x00000000, "ERROR_SUCCESS"},
        {0x0000077F, "ERROR_NO_SITENAME"},
        {0x000006FB, "ERROR_NO_TRUST_SAM_ACCOUNT"},
        {0x0000abcd, "WERROR 0x0000abcd"},
        {0x00000006, "WERROR 0x00000006"},
        {0x00000780, "WERROR 0x00000780"},
        {0xC0000022, "WERROR 0xc0000022"}, // an NTSTATUS value is not a WERROR
        {0xFFFFFFFF, "WERROR 0xffffffff"},
    };
    for (const auto& [code, want] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(s(win_errstr(code)), want);
    }
}

TEST(StatusLookup, HexTextsSurviveLaterLookups) {
    const char* a = get_friendly_nt_error_msg(0x11111111);
    const char* b = win_errstr(0x22222222);
    const char* c = get_friendly_nt_error_msg(0x33333333);
    EXPECT_STREQ(a, "NT code 0x11111111");
    EXPECT_STREQ(b, "WERROR 0x22222222");
    EXPECT_STREQ(c, "NT code 0x33333333");

    // Another thread's lookups use that thread's buffers, not ours.
    const char* mine = get_friendly_nt_error_msg(0x44444444);
    std::thread t([] {
        for (uint32_t i = 0; i < 100; ++i) {
            (void)get_friendly_nt_error_msg(0xDEAD0000 + i);
        }
    });
    t.join();
    EXPECT_STREQ(mine, "NT code 0x44444444");
}

TEST(StatusLookup, KnownTextsAreStableLiterals) {
    const char* first = get_friendly_nt_error_msg(0xC0000022);
    for (uint32_t i = 0; i < 3 * kelta::status::kHexRingSize; ++i) {
        (void)get_friendly_nt_error_msg(0xABC00000 + i);
    }
    EXPECT_EQ(first, get_friendly_nt_error_msg(0xC0000022));
    EXPECT_STREQ(first, "Access denied");
}

} // namespace
