// The analytics client's JSON codec: the values it reads, how malformed
// documents degrade, and the compact text it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "game/plugins/analytics/AnalyticsJson.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "tests/support/RaisedFailure.h"

namespace AnalyticsJsonTests
{
namespace
{
using game::AnalyticsJson;
using System::String;
using Dictionary = AnalyticsJson::Dictionary;
using List = AnalyticsJson::List;

// Feeds JSON text to the reader and values to the writer, and compares both sides as plain
// strings. Describe turns a read value into a short text naming its type, so that integer 15 and
// real 15 stay distinct. The tests separate three outcomes of bad input: a default value such as
// 0, null for a broken structure, and a raised failure where the text ends too early. The last
// ones run text through both directions and check that a list holding itself cannot be written.
pravik::Object* Read(const char* text)
{
    return AnalyticsJson::Deserialize(String::New(text));
}
std::string Write(pravik::Object* value)
{
    return String::ToUtf8(AnalyticsJson::Serialize(value));
}

// A compact description of a read value: n (none), b:true, i:15, r:1.5,
// s:"text", [..], {key=..}.
std::string Describe(pravik::Object* v)
{
    // Has to come first, since the checks below call GetClass on the value.
    if (v == nullptr)
        return "n";
    if (auto* s = pravik::As<String>(v))
        return "s:" + s->ToUtf8();
    if (v->GetClass() == pravik::ClassOf<bool>())
        return pravik::Unbox<bool>(v) ? "b:true" : "b:false";
    if (v->GetClass() == pravik::ClassOf<int64_t>())
        return "i:" + std::to_string(pravik::Unbox<int64_t>(v));
    if (v->GetClass() == pravik::ClassOf<double>())
    {
        char text[40];
        // %g keeps six significant digits, so reals that differ further down look alike here;
        // tests that need exactness compare the unboxed value or the written text.
        std::snprintf(text, sizeof text, "r:%g", pravik::Unbox<double>(v));
        return text;
    }
    if (auto* list = pravik::As<List>(v))
    {
        std::string out = "[";
        // The text already holds its opening bracket, so a size above 1 means an item came before
        // and a comma is due.
        for (pravik::Object* item : *list)
            out += (out.size() > 1 ? "," : "") + Describe(item);
        return out + "]";
    }
    if (auto* table = pravik::As<Dictionary>(v))
    {
        std::string out = "{";
        for (auto pair : *table)
            out += (out.size() > 1 ? "," : "") + pair.key->ToUtf8() + "=" + Describe(pair.value);
        return out + "}";
    }
    return "?";
}

TEST(AnalyticsJson, ReadsEachKindOfValue)
{
    struct Case
    {
        const char* text;
        const char* read;
    };
    // Malformed numbers turn into a zero of the kind they looked like: "1.5x" has a point and
    // gives real 0, "12x" gives integer 0, and so do twenty nines, which overflow 64 bits. A
    // repeated key keeps its first place but takes the last value. The unknown escape \q vanishes
    // from the text.
    const Case cases[] = {
        {R"({"a":1,"b":[true,false,null],"c":"x\u0041"})", "{a=i:1,b=[b:true,b:false,n],c=s:xA}"},
        {"1.5", "r:1.5"},
        {"15", "i:15"},
        {"-7", "i:-7"},
        {"2.5e3", "r:2500"},
        {"1e3", "r:1000"}, // an exponent counts, '.' or not
        {"1E-2", "r:0.01"},
        {"1.5x", "r:0"},
        {"12x", "i:0"},
        {"99999999999999999999", "i:0"},
        {"-", "i:0"},
        {R"({"k":1,"j":2,"k":3})", "{k=i:3,j=i:2}"},
        {R"("abc)", "s:abc"},
        {"   ", "n"},
        {"[1,,2]", "[i:1,i:2]"},
        {"[1,bogus,2]", "n"}, // an unknown word is no token an array may hold
        {"null", "n"},
        {"bogus", "n"},
        {R"("\b\f\n\r\t\/\\\"\q")", "s:\b\f\n\r\t/\\\""},
        {" { \"a\" : [ 1 , { } ] } ", "{a=[i:1,{}]}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(Read(c.text)), c.read) << c.text;
    EXPECT_EQ(AnalyticsJson::Deserialize(nullptr), nullptr);
}

TEST(AnalyticsJson, AStructuralFaultMakesItsContainersNone)
{
    // One fault voids the outermost container, not just the entry it sits in. "[1 " is null
    // because a blank ends the number first; "[1" raises instead, as the next test shows.
    for (const char* text : {R"({"a" 1})", R"({"a":1,"b" "c"})", "[1 ", R"({"a":1 )", "[:]", "[1:2]"})
        EXPECT_EQ(Read(text), nullptr) << text;
    // Nesting past any document the client writes reads as none, not as a
    // run out of stack.
    std::string deep(100000, '[');
    EXPECT_EQ(Read(deep.c_str()), nullptr);
}

TEST(AnalyticsJson, RunningOutOfTextWhereACharacterMustFollowAndABadEscapeRaise)
{
    EXPECT_EQ(RaisedFailure([] { Read(""); }), "OverflowException");
    EXPECT_EQ(RaisedFailure([] { Read("[1"); }), "OverflowException");
    EXPECT_EQ(RaisedFailure([] { Read(R"({"a":1)"); }), "OverflowException");
    // The escape needs four hexadecimal digits: here the text ends within them, while "zz" in the
    // next case is there but cannot be parsed.
    EXPECT_EQ(RaisedFailure([] { Read(R"("\u00)"); }), "OverflowException");
    EXPECT_EQ(RaisedFailure([] { Read(R"("\u00zz")"); }), "FormatException");
}

TEST(AnalyticsJson, WritesCompactTextWithItsEscapes)
{
    auto* table = pravik::New<Dictionary>();
    table->set_Item(String::New("t"), String::New("/\"\n"));
    auto* inner = pravik::New<List>();
    // This is 2^53 + 1, which a double cannot hold, so it proves that integers are written without
    // passing through one.
    inner->Add(pravik::Box(int64_t{9007199254740993}));
    inner->Add(nullptr);
    inner->Add(pravik::Box(true));
    auto* nested = pravik::New<Dictionary>();
    nested->set_Item(String::New("x"), pravik::Box(1.5));
    inner->Add(nested);
    table->set_Item(String::New("l"), inner);
    EXPECT_EQ(Write(table), R"({"t":"/\"\n","l":[9007199254740993,null,true,{"x":1.5}]})");

    EXPECT_EQ(Write(String::New("\xC3\xA9\x01")), R"("\u00e9\u0001")");
    EXPECT_EQ(Write(pravik::Box(u'q')), R"("q")");
    EXPECT_EQ(Write(pravik::Box(int32_t{-3})), "-3");
    EXPECT_EQ(Write(pravik::Box(uint8_t{200})), "200");
    // Written with float precision; widened to double first, it would show as 0.10000000149...
    EXPECT_EQ(Write(pravik::Box(0.1f)), "0.1");
    EXPECT_EQ(Write(pravik::Box(std::nan(""))), "null");
    EXPECT_EQ(Write(pravik::Box(-0.0)), "0");
    EXPECT_EQ(Write(pravik::Box(-0.0f)), "0");
    // The point makes this a real, negative zero, which must lose its sign. Its text "[0]" then
    // reads as an integer and still writes the same.
    EXPECT_EQ(Write(Read("[-0.]")), "[0]");
    EXPECT_EQ(Write(Read(Write(Read("[-0.]")).c_str())), "[0]");
    // Whole numbers past the 64-bit integers keep their value through a read.
    for (double whole : {2.3333333333333332e19, -2.3333333333333332e19, 9223372036854775808.0, 1e300})
    {
        std::string text = Write(pravik::Box(whole));
        pravik::Object* back = Read(text.c_str());
        ASSERT_EQ(back->GetClass(), pravik::ClassOf<double>()) << text;
        EXPECT_EQ(pravik::Unbox<double>(back), whole) << text;
        EXPECT_EQ(Write(back), text);
    }
    EXPECT_EQ(Write(pravik::Box(3e38f)), "3e+38");
    // Doubles of this size lie 256 apart, so the literal ending in 789 is stored, and written, as
    // the one ending in 768.
    EXPECT_EQ(Write(pravik::Box(1234567890123456789.0)), "1234567890123456768");
    EXPECT_EQ(Write(nullptr), "null");
    EXPECT_EQ(Write(pravik::New<pravik::Object>()), R"("System.Object")");

    auto* texts = pravik::Array<String*>::New({String::New("a"), String::New("b")});
    EXPECT_EQ(Write(texts), R"(["a","b"])");
}

TEST(AnalyticsJson, WhatItWritesReadsBackTheSame)
{
    const char* document =
        R"({"n":-12,"r":0.000123,"big":1e+21,"s":"\u00e9\ud83d\ude00","e":{},"l":[[],[1.25]]})";
    // The document is already in the writer's own form, with lower-case escapes and a surrogate
    // pair written as two, so it can be compared with the output character by character.
    pravik::Object* read = Read(document);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Describe(Read(Write(read).c_str())), Describe(read));
    EXPECT_EQ(Write(read), document);
}

TEST(AnalyticsJson, AListHoldingItselfFailsToWriteAsNone)
{
    auto* list = pravik::New<List>();
    // A plain recursive walk over this list would never end; the writer must give up and return
    // null rather than part of the text.
    list->Add(list);
    EXPECT_EQ(AnalyticsJson::Serialize(list), nullptr);
}

} // namespace
} // namespace AnalyticsJsonTests
