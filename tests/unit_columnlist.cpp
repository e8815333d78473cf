// Typed lists of columns: numbers, ranges and header words, and the short
// text of a default list.
#include <gtest/gtest.h>

#include "kit/columnlist.h"

namespace {

TEST(ColumnList, Parsing) {
    const std::vector<Text> names = {"", "Ύψος"_t, "Βάρος (kg)"_t, "d", "e", "f", "g"};
    struct Case {
        Text typed;
        std::optional<std::vector<size_t>> columns;
    };
    const Case cases[] = {
        {"2-5,7", std::vector<size_t>{1, 2, 3, 4, 6}},
        {" 3 , 1 ", std::vector<size_t>{2, 0}},
        {"Ύψος, Βάρος (kg)"_t, std::vector<size_t>{1, 2}},
        {"d-f", std::nullopt},  // a range is of numbers
        {"4-4", std::vector<size_t>{3}},
        {"5-3", std::nullopt},
        {"0", std::nullopt},
        {"8", std::nullopt},
        {"2,2", std::nullopt},
        {"1-3,Ύψος"_t, std::nullopt},  // column 2 twice
        {"", std::nullopt},
        {"2,", std::nullopt},
        {"x", std::nullopt},
        {"99999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColumnList(c.typed, names), c.columns) << c.typed;
}

TEST(ColumnList, ShortText) {
    EXPECT_EQ(ColumnListText({1, 2, 3, 4, 6}), "2-5,7");
    EXPECT_EQ(ColumnListText({0}), "1");
    EXPECT_EQ(ColumnListText({0, 2, 3}), "1,3-4");
    EXPECT_EQ(ColumnListText({}), "");
}

}  // namespace
