/*
 * Checks how the ZKXRowValue readers turn each kind of stored value into an integer, a text or a
 * truth value. The first test reads one row, with a column per kind, against a table of expected
 * results. The second puts each value alone into a "flag" column and asks for its truth.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"

namespace {

TEST(ZKXDatabaseRow, ValuesConvertToTheFieldKinds) {
    const ZKXDatabaseRow row{
        {"null", ZKXDatabaseNull{}},
        {"int", std::int64_t{-42}},
        {"big", std::int64_t{9007199254740993}},
        {"real", 2.9},
        {"text", std::string("17")},
        {"padded", std::string(" 8 ")},
        {"words", std::string("abc")},
        {"blob", ZKXDatabaseBlob{'h', 'i'}},
        {"nan", std::nan("")},
    };
    struct Case {
        const char* column;
        std::optional<std::int64_t> integer;
        std::optional<std::string> text;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a reader going through double
    // would fail this case. 2.9 reads as 2: the fraction is cut, not rounded.
    const Case cases[] = {
        {"missing", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"int", -42, "-42"},
        {"big", 9007199254740993, "9007199254740993"},
        {"real", 2, "2.9"},
        {"text", 17, "17"},
        {"padded", 8, " 8 "},
        {"words", std::nullopt, "abc"},
        {"blob", std::nullopt, "hi"},
        {"nan", std::nullopt, "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(ZKXRowValue::integer(row, c.column), c.integer);
        EXPECT_EQ(ZKXRowValue::text(row, c.column), c.text);
        // A null column counts as present although both readers give nothing for it; only has
        // tells it from a missing one.
        EXPECT_EQ(ZKXRowValue::has(row, c.column), std::string(c.column) != "missing");
    }
}

TEST(ZKXDatabaseRow, TruthReadsNullAndMissingAsNo) {
    // 0.5 is true although as an integer it would be cut to 0.
    const std::pair<ZKXDatabaseValue, bool> cases[] = {
        {ZKXDatabaseNull{}, false},
        {std::int64_t{0}, false},
        {std::int64_t{1}, true},
        {std::int64_t{-3}, true},
        {0.0, false},
        {0.5, true},
        {std::string("0"), false},
        {std::string("1"), true},
        {std::string("YES"), true},
        {std::string("true"), true},
        {std::string("no"), false},
        {std::string(" 007"), true},
        {std::string(""), false},
        {ZKXDatabaseBlob{1}, false},
    };
    for (const auto& [value, expected] : cases) {
        ZKXDatabaseRow row{{"flag", value}};
        EXPECT_EQ(ZKXRowValue::truth(row, "flag"), expected) << "case index " << (&value - &cases[0].first);
    }
    EXPECT_FALSE(ZKXRowValue::truth(ZKXDatabaseRow{}, "flag"));
}

}  // namespace
