// What a row refers to: a count, switch or maximum names an integer member (or, in an
// operation, an integer cell) by offset, and nothing else lying at that offset. Every layer
// reads counts and levels through this one rule.
#include <gtest/gtest.h>

#include <cstddef>

#include "rows/reading.h"

namespace {

using namespace kelta;

// An embedded record at offset 0 whose first field would read as a number, then a count and
// an integer cell.
struct Record {
    struct {
        uint32_t x;
    } inner;
    uint32_t n;
    uint32_t* cell;
};

const Member kRows[] = {
    {"inner", "Inner", offsetof(Record, inner), Kind::embedded},
    {"n", "uint32", offsetof(Record, n), Kind::u32},
    {"cell", "uint32", offsetof(Record, cell), Kind::intref, Kind::u32, 0, 4},
};
const Type kRecord{"Record", "test.Record", sizeof(Record), kRows, 3, Shape::structure};

TEST(Rows, CountsAndSwitchesNameIntegerRowsOnly) {
    EXPECT_EQ(integer_row(&kRecord, offsetof(Record, inner)), nullptr);
    EXPECT_EQ(integer_row(&kRecord, -1), nullptr);
    EXPECT_EQ(integer_row(&kRecord, offsetof(Record, n)), &kRows[1]);
    EXPECT_EQ(integer_row(&kRecord, offsetof(Record, cell)), &kRows[2]);

    Record r{{7}, 5, nullptr};
    const auto* rec = reinterpret_cast<const uint8_t*>(&r);
    uint64_t v = 99;
    EXPECT_FALSE(member_value(&kRecord, rec, offsetof(Record, inner), &v));
    ASSERT_TRUE(member_value(&kRecord, rec, offsetof(Record, n), &v));
    EXPECT_EQ(v, 5u);
    // A cell not yet set reads as 0, one set as what it holds.
    ASSERT_TRUE(member_value(&kRecord, rec, offsetof(Record, cell), &v));
    EXPECT_EQ(v, 0u);
    uint32_t held = 3;
    r.cell = &held;
    ASSERT_TRUE(member_value(&kRecord, rec, offsetof(Record, cell), &v));
    EXPECT_EQ(v, 3u);
}

} // namespace
