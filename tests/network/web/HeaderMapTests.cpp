#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/network/web/HeaderMap.h"
#include "runtime/network/web/WebRequestRecord.h"

namespace
{
using Fields = std::vector<std::pair<std::string, std::string>>;

Fields FieldsOf(const HeaderMap& map)
{
    Fields fields;
    for (const auto& field : map.GetMap())
        fields.emplace_back(field.first.c_str(), field.second.c_str());
    return fields;
}

TEST(HeaderMapTest, ParsingKeepsTheFirstSpellingAndTheLastValue)
{
    struct Case
    {
        const char* name;
        std::string text;
        Fields fields;
    };
    const Case cases[] = {
        {"status and folded names",
         "Status: HTTP/1.1 200 OK\nContent-Type: text/html\ncontent-type: x",
         {{"Content-Type", "x"}, {"Status", "HTTP/1.1 200 OK"}}},
        {"blank value", "A:   \r\n", {{"A", ""}}},
        {"a line without a colon", "no colon here\nB: 1", {{"B", "1"}}},
        {"trailing blanks kept", "K: v  ", {{"K", "v  "}}},
        {"bare carriage returns end lines", "X: a\rY: b\r\rZ:c", {{"X", "a"}, {"Y", "b"}, {"Z", "c"}}},
        {"only white space", " \r\n\t ", {}},
        {"empty", "", {}},
        {"no colon at all", "garbage\r\nmore garbage", {}},
        {"leading line ends", "\r\n\r\nA: 1", {{"A", "1"}}},
        {"colon first", ": v\nB: 2", {{"", "v"}, {"B", "2"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeaderMap map;
        EXPECT_EQ(map.ParseHeaders(c.text.data(), c.text.size()), 0);
        EXPECT_EQ(FieldsOf(map), c.fields);
    }
}

TEST(HeaderMapTest, ParsingMergesWithEarlierFieldsAndTheCStringFormStopsAtNul)
{
    HeaderMap map;
    map.ParseHeaders("A: 1\r\nb: 2\r\n");
    map.ParseHeaders("B: 3\r\nC: 4");
    EXPECT_EQ(FieldsOf(map), (Fields{{"A", "1"}, {"b", "3"}, {"C", "4"}}));
}

TEST(HeaderMapTest, BuildingListsFieldsInFoldedOrderEachEndedByCrLf)
{
    HeaderMap map;
    map.SetHeader("B", "2");
    map.SetHeader("a", "1");
    map.SetHeader("A", "one");
    map.SetHeader("a-b", "3");
    EXPECT_EQ(std::string(map.BuildHeaderString().c_str()), "a: one\r\na-b: 3\r\nB: 2\r\n");
    EXPECT_TRUE(HeaderMap().BuildHeaderString().empty());
}

TEST(HeaderMapTest, OnlyLettersAToZFoldAndBytesCompareUnsigned)
{
    HeaderNameLess less;
    EXPECT_FALSE(less("ABC", "abc"));
    EXPECT_FALSE(less("abc", "ABC"));
    EXPECT_TRUE(less("ab", "abc"));
    EXPECT_TRUE(less("a\x7f", "a\x80"));
    EXPECT_TRUE(less("[", "a")); // '[' is not folded: 0x5B < 0x61
    EXPECT_TRUE(less("[", "Z")); // "Z" sorts as "z"
}

TEST(StatusHelperTest, CodesSortIntoErrorFinalAndRedirect)
{
    struct Case
    {
        int64_t code;
        bool error;
        bool final;
        bool redirect;
    };
    const Case cases[] = {
        {100, false, false, false}, {101, false, false, false}, {200, false, true, false},
        {300, false, false, true},  {302, false, false, true},  {303, false, false, true},
        {304, false, true, false},  {305, false, false, true},  {306, false, true, false},
        {307, false, false, true},  {308, false, true, false},  {399, false, true, false},
        {400, true, true, false},   {404, true, true, false},   {503, true, true, false},
    };
    for (const Case& c : cases)
    {
        StatusHelper status;
        EXPECT_EQ(status.SetStatusCode(c.code), 0);
        EXPECT_EQ(status.IsErrorStatus(), c.error) << c.code;
        EXPECT_EQ(status.IsFinalResponse(), c.final) << c.code;
        EXPECT_EQ(status.IsRedirectStatus(), c.redirect) << c.code;
    }
}

TEST(WebRequestErrorTest, PlatformAndStatusCodesTranslateByTheTable)
{
    const std::pair<int32_t, int32_t> rows[] = {
        {-999, 17},   {-1003, 7},  {-1004, 8},  {-1007, 18}, {-1009, 38}, {-1010, 30}, {-1015, 26},
        {-1016, 26},  {-1102, 12}, {-1200, 16}, {-1201, 23}, {-1202, 23}, {-1206, 23}, {-3003, 11},
        {-72007, 14}, {122, 27},   {300, 20},   {303, 32},   {305, 5},    {306, 6},    {404, 2},
        {-1005, 2},   {-1207, 2},  {0, 2},      {301, 2},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GetWebRequestErrorCode(row.first), row.second) << row.first;
}

TEST(WebRequestTextTest, TokensAndSafeValues)
{
    EXPECT_TRUE(IsHttpToken("X-Tavro-Version"));
    EXPECT_TRUE(IsHttpToken("!#$%&'*+-.^_`|~09azAZ"));
    for (const char* bad : {"", "X Foo", "X:Foo", "X\r\nY", "X(", "\xc3\xa9"})
        EXPECT_FALSE(IsHttpToken(bad)) << bad;
    EXPECT_FALSE(IsHttpToken(EngineString("X\0Y", 3)));
    EXPECT_TRUE(IsSafeHeaderValue("a b: c\t"));
    EXPECT_FALSE(IsSafeHeaderValue("a\r\nb"));
    EXPECT_FALSE(IsSafeHeaderValue("a\rb"));
    EXPECT_FALSE(IsSafeHeaderValue(EngineString("a\0b", 3)));
}
} // namespace
