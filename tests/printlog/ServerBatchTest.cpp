// A batch of rows as the parameters of one INSERT.
#include <gtest/gtest.h>

#include "printlog/ServerBatch.h"

namespace {

using printlog::ArrayLiteral;

// Every element is put in double quotes, with quotes and backslashes escaped. Only nullopt becomes
// the bare word NULL, so the text "NULL" and the empty text stay texts, and braces, commas, spaces
// and non-ASCII letters pass through inside the quotes.
TEST(ArrayLiteral, QuotesEveryElementAndKeepsNullApart) {
    struct Case {
        std::vector<std::optional<std::string>> values;
        std::string literal;
    };
    const Case cases[] = {
        {{}, "{}"},
        {{"a", "b"}, R"({"a","b"})"},
        {{std::nullopt, "NULL", ""}, R"({NULL,"NULL",""})"},
        {{R"(say "hi")", R"(C:\dir)"}, R"({"say \"hi\"","C:\\dir"})"},
        {{"{a,b}", " x ", "张三"}, R"({"{a,b}"," x ","张三"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(ArrayLiteral(c.values), c.literal);
}

// The machine comes first, then one array of local ids, then one array for each of the seven
// fields, taken across the rows in the order given; a missing field is NULL in its array.
TEST(ServerInsertParams, OneArrayPerColumnInLocalIdOrder) {
    printlog::ForwardRow first{7, {"u", "c", "d", "t", "3", "2", "OK"}};
    printlog::ForwardRow second{9, {"v", std::nullopt, "e", "t", std::nullopt, "1", ""}};
    const auto params = printlog::ServerInsertParams("m", {first, second});
    const std::vector<std::optional<std::string>> expected = {
        "m",
        "{\"7\",\"9\"}",
        R"({"u","v"})",
        R"({"c",NULL})",
        R"({"d","e"})",
        R"({"t","t"})",
        R"({"3",NULL})",
        R"({"2","1"})",
        R"({"OK",""})",
    };
    EXPECT_EQ(params, expected);
}

}  // namespace
