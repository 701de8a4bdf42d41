// The platform bridge's JSON codec: what each document reads as, the
// messages a broken one gives and where reading stopped, and the compact
// text the writer makes of every kind of value.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "game/plugins/platform_formats/PlatformJson.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Array2D.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "tests/support/ReportCapture.h"

namespace PlatformJsonTests
{

// Two enumerations that differ in their base type, because the writer treats them differently: a
// 32-bit one is written as its number, and a 64-bit one makes it raise.
enum class Shade : int32_t
{
    Dark = 3,
};
PRAVIK_ENUM(Shade);
enum class Wide : int64_t
{
    Far = 1,
};
PRAVIK_ENUM(Wide);

// These numbers repeat the enumerators above and have to be changed together with them.
const pravik::EnumValue kShades[] = {{"Dark", 3}};
const pravik::EnumValue kWides[] = {{"Far", 1}};

// The enumBase entry has to name the same integer type as the C++ declaration; for Shade that is
// int32_t, for Wide int64_t.
PRAVIK_DEFINE_ENUM(Shade, {.image = "Assembly - Game.dll",
                           .name = "PlatformJsonShade",
                           .enumBase = &pravik::ClassOf<int32_t>,
                           .enumValues = kShades});
PRAVIK_DEFINE_ENUM(Wide, {.image = "Assembly - Game.dll",
                          .name = "PlatformJsonWide",
                          .enumBase = &pravik::ClassOf<int64_t>,
                          .enumValues = kWides});

} // namespace PlatformJsonTests

namespace PlatformJsonTests
{
namespace
{
using game::PlatformJson;
using System::String;

String* S(const std::u16string& text)
{
    // The length is passed along with the data, so the text is taken by its count of UTF-16 units
    // and not up to a terminator.
    return String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
}
String* S(const char* text)
{
    return String::New(text);
}

// A value read, as a short text that shows its kinds: ~ for none, i: and r:
// for integers and reals, quoted texts, [..] and {k=v,..}.
std::string Shape(pravik::Object* value)
{
    // Tested before anything else because the class of the value is asked for next, which needs an
    // object.
    if (value == nullptr)
        return "~";
    // The numeric kinds are compared by exact class. A reader that boxed a whole number as int32
    // would therefore show up as "?" and not as i:.
    pravik::ClassInfo* k = value->GetClass();
    if (k == pravik::ClassOf<bool>())
        return pravik::Unbox<bool>(value) ? "true" : "false";
    if (k == pravik::ClassOf<int64_t>())
        return "i:" + std::to_string(pravik::Unbox<int64_t>(value));
    if (k == pravik::ClassOf<double>())
    {
        char digits[40];
        // Seventeen significant digits are enough to tell any two doubles apart, so a real that is
        // off in its last bit gives another text.
        std::snprintf(digits, sizeof digits, "r:%.17g", pravik::Unbox<double>(value));
        return digits;
    }
    if (auto* text = pravik::As<String>(value))
        return "\"" + text->ToUtf8() + "\"";
    if (auto* list = pravik::As<PlatformJson::List>(value))
    {
        std::string out = "[";
        for (int32_t i = 0; i < list->get_Count(); ++i)
            out += (i != 0 ? "," : "") + Shape(list->get_Item(i));
        return out + "]";
    }
    if (auto* table = pravik::As<PlatformJson::Dictionary>(value))
    {
        // Pairs are joined in the order the dictionary iterates them, so an expected text with
        // several keys also checks their order.
        std::string out = "{";
        bool first = true;
        for (auto pair : *table)
        {
            out += (first ? "" : ",") + pair.key->ToUtf8() + "=" + Shape(pair.value);
            first = false;
        }
        return out + "}";
    }
    // Reached by a kind the tests do not expect from the reader. It matches none of the expected
    // texts, so the row fails and shows where the odd value sits.
    return "?";
}

TEST(PlatformJson, DocumentsReadAsTheirValuesAndBrokenOnesReportEachFault)
{
    struct Case
    {
        const char* json;
        const char* shape;
        // How many reports mentioning PlatformJson the document has to cause. Zero does not mean
        // well formed: a lone "-", "1e", "1.2.3" and a text left open read as none without a
        // message.
        int messages;
    };
    // Some rows worth knowing: a repeated key keeps the later value, a trailing comma adds no
    // item, and an unknown escape such as \q is dropped with its letter. 12345678901234567890 is
    // above the int64 maximum, 9223372036854775807, so it becomes a real.
    const Case cases[] = {
        {R"({"a": 1, "b": [true, false, null], "c": "x\u0041"})", R"({a=i:1,b=[true,false,~],c="xA"})", 0},
        {R"({"k": 1, "k": 2})", "{k=i:2}", 0},
        {"[1.5, 12345678901, 12345678901234567890, -0.25e2]",
         "[r:1.5,i:12345678901,r:1.2345678901234567e+19,r:-25]", 0},
        {"[+7]", "~", 1}, // no value starts with a plus sign
        {"[1,2,]", "[i:1,i:2]", 0},
        {"[1,,2]", "[i:1,~,i:2]", 1},
        {"{1: 2}", "~", 1},
        {"{:1}", "~", 2},
        {R"("open)", "~", 0},
        {R"(["a\qb", "\/\b\f\n\r\t"])", "[\"ab\",\"/\b\f\n\r\t\"]", 0},
        {"true", "true", 0},
        {"null", "~", 0},
        {"[1, 2   ", "~", 1},
        {"[", "~", 1},
        {R"({"a" 1})", "~", 1},
        {R"({"a":1 "b":2})", "~", 1},
        {"[[1 2]]", "~", 2}, // the inner fault leaves the token for the outer list too
        {"nul", "~", 1},
        {"-", "~", 0},
        {"[-, 1e, 1.2.3]", "[~,~,~]", 0},
        {R"(["\u00e9", "\u12"])", "[\"\xc3\xa9\",~]", 1},
    };
    for (const Case& c : cases)
    {
        ReportCapture reports;
        pravik::Object* value = PlatformJson::Deserialize(S(c.json));
        EXPECT_EQ(Shape(value), c.shape) << c.json;
        EXPECT_EQ(reports.CountContaining("PlatformJson"), c.messages) << c.json;
        // Where faults are expected, at least one message has to name the position. Rows without
        // messages have nothing to look for.
        if (c.messages != 0)
        {
            EXPECT_TRUE(reports.Contains("position")) << c.json;
        }
    }
}

TEST(PlatformJson, ABrokenUnicodeEscapeLosesItsStringOnlyWithOneMessage)
{
    ReportCapture reports;
    // The escape breaks at the G. The rest of that text still has to be skipped up to its closing
    // quote, or the pair after it would be misread; so bad is none and good is still 2.
    pravik::Object* value = PlatformJson::Deserialize(S(R"({"bad": "a\u12G4b", "good": 2})"));
    EXPECT_EQ(Shape(value), "{bad=~,good=i:2}");
    EXPECT_EQ(reports.CountContaining("PlatformJson"), 1);
}

TEST(PlatformJson, NumbersReadTheSameOnEveryLocale)
{
    const char* was = std::setlocale(LC_ALL, nullptr);
    // Copied into a string at once, because a later setlocale call may overwrite the text behind
    // the pointer.
    std::string saved = was != nullptr ? was : "C";
    // A device language whose decimal mark is a comma, when this machine has one.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        std::setlocale(LC_ALL, "fr_FR.UTF-8");
    EXPECT_EQ(Shape(PlatformJson::Deserialize(S("[0.5, 2E3]"))), "[r:0.5,r:2000]");
    EXPECT_EQ(PlatformJson::Serialize(pravik::Box(0.5))->ToUtf8(), "0.5");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(PlatformJson, TheErrorIndexTellsWhereReadingStopped)
{
    // A value that reading does not produce in this test, so a call that leaves the index alone
    // can be told from one that sets it.
    int32_t index = 99;
    // The value {} is complete after two characters, so it is returned and the index points at the
    // x that follows. A document read to its end gives -1 instead, as the next call shows.
    EXPECT_EQ(Shape(PlatformJson::Deserialize(S("{}x"), index)), "{}");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Shape(PlatformJson::Deserialize(S("{}"), index)), "{}");
    EXPECT_EQ(index, -1);
    index = 99;
    EXPECT_EQ(PlatformJson::Deserialize(S(""), index), nullptr);
    EXPECT_EQ(PlatformJson::Deserialize(nullptr, index), nullptr);
    EXPECT_EQ(index, 99) << "no document leaves the index";

    // A reader made without a document reports one error at 0.
    ReportCapture reports;
    // Used directly, the reader does not act as Deserialize does on an empty document: it reports
    // an error and sets the index, where Deserialize above leaves it at 99.
    auto* reader = pravik::New<game::PlatformJsonReader>();
    EXPECT_EQ(reader->Parse(index), nullptr);
    EXPECT_EQ(index, -1) << "reading ended at the end of its empty text";
    EXPECT_EQ(reports.CountContaining("position 0"), 1);
}

TEST(PlatformJson, ADocumentNestedPastAnyPayloadReadsAsNoneWithOneMessage)
{
    ReportCapture reports;
    // A hundred thousand levels, enough to exhaust the stack if each one took a nested call. The
    // reader has to give up with a single message, not one for each open bracket, and 100 closed
    // levels must still read.
    std::string deep(100000, '[');
    EXPECT_EQ(PlatformJson::Deserialize(S(deep.c_str())), nullptr);
    EXPECT_EQ(reports.CountContaining("PlatformJson"), 1);
    std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_NE(PlatformJson::Deserialize(S(fine.c_str())), nullptr);
}

std::string Written(pravik::Object* value)
{
    // An exception from Serialize passes straight through here, which the EXPECT_THROW checks
    // below rely on.
    return PlatformJson::Serialize(value)->ToUtf8();
}

TEST(PlatformJson, TheWriterWritesEveryKindCompactly)
{
    auto* table = pravik::New<PlatformJson::Dictionary>();
    table->set_Item(S("path"), S("a/b\"c"));
    table->set_Item(S("n"), pravik::Box(int32_t{-4}));
    // The key is set twice, first to null and then to the inner list. The second call replaces the
    // first, so the key is written once.
    table->set_Item(S("list"), nullptr);
    auto* inner = pravik::New<PlatformJson::List>();
    inner->Add(pravik::Box(true));
    inner->Add(pravik::Box(2.5));
    // The float is written from its own precision. Widened to a double and written with 15 digits
    // it would come out as 0.100000001490116.
    inner->Add(pravik::Box(0.1f));
    table->set_Item(S("list"), inner);
    EXPECT_EQ(Written(table), R"({"path":"a\/b\"c","n":-4,"list":[true,2.5,0.1]})");

    EXPECT_EQ(Written(nullptr), "null");
    EXPECT_EQ(Written(S(u"\u00e9\u0001\t")), R"("\u00e9\u0001\t")");
    EXPECT_EQ(Written(pravik::Box(char16_t(u'\u00e9'))), R"("\u00e9")") << "a character is a string";
    EXPECT_EQ(Written(pravik::Box(char16_t(u'"'))), R"("\"")");
    // JSON has no text for a value that is not a number or is infinite, so both are written as
    // null.
    EXPECT_EQ(Written(pravik::Box(std::numeric_limits<double>::quiet_NaN())), "null");
    EXPECT_EQ(Written(pravik::Box(-std::numeric_limits<float>::infinity())), "null");
    // A double is written with at most 15 significant digits, so one like this third does not read
    // back to exactly the same bits.
    EXPECT_EQ(Written(pravik::Box(1.0 / 3.0)), "0.333333333333333");
    EXPECT_EQ(Written(pravik::Box(1e20)), "1E+20");
    EXPECT_EQ(Written(pravik::Box(-0.0)), "0");
    // The largest uint64. Passed through a signed 64-bit value it would be written as -1.
    EXPECT_EQ(Written(pravik::Box(uint64_t{18446744073709551615u})), "18446744073709551615");
    EXPECT_EQ(Written(pravik::Box(int8_t{-8})), "-8");
    EXPECT_EQ(Written(pravik::Box(Shade::Dark)), "3");
    EXPECT_THROW(Written(pravik::Box(Wide::Far)), pravik::ManagedException);

    // The first index is the outer list: the values set at (0,0) and (0,1) form the first inner
    // list.
    auto* grid = pravik::New<System::Array2D<int32_t>>(2, 2);
    grid->Set(0, 0, 1);
    grid->Set(0, 1, 2);
    grid->Set(1, 0, 3);
    grid->Set(1, 1, 4);
    EXPECT_EQ(Written(grid), "[[1,2],[3,4]]");
    auto* texts = pravik::Array<String*>::New(2);
    // Only the first slot is filled. The second stays null and is written as null, not left out.
    texts->Data()[0] = S("x");
    EXPECT_EQ(Written(texts), R"(["x",null])");
    auto* numbers = pravik::New<System::Collections::Generic::List<int64_t>>();
    numbers->Add(5);
    numbers->Add(-6);
    EXPECT_EQ(Written(numbers), "[5,-6]") << "any list, by its count and items";
    auto* counts = pravik::New<System::Collections::Generic::Dictionary<String*, int32_t>>();
    counts->set_Item(S("a"), 1);
    EXPECT_EQ(Written(counts), R"({"a":1})");

    // A null dictionary gives a null string here, while Serialize gives the text null for a null
    // value.
    EXPECT_EQ(game::PlatformJsonExtensions::ToJson(static_cast<PlatformJson::Dictionary*>(nullptr)), nullptr);
    EXPECT_EQ(game::PlatformJsonExtensions::ToJson(inner)->ToUtf8(), "[true,2.5,0.1]");
    EXPECT_TRUE(PlatformJson::IsNullLiteral(S("null")));
    EXPECT_FALSE(PlatformJson::IsNullLiteral(S("nul")));
}

TEST(PlatformJson, TheWriterRefusesAListThatHoldsItself)
{
    auto* list = pravik::New<PlatformJson::List>();
    // Following this list's items would never end, so the writer has to raise and not recurse
    // until the stack is used up.
    list->Add(list);
    EXPECT_THROW(Written(list), pravik::ManagedException);
}

TEST(PlatformJson, WhatTheWriterWritesReadsBackTheSame)
{
    // The text is already in the writer's own compact form, so it can be compared as it is.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it survives only if it stays an
    // integer all the way.
    const char* json =
        R"({"id":"a\u00e9","scores":[{"rank":1,"value":9007199254740993}],"ok":false,"r":0.125})";
    pravik::Object* value = PlatformJson::Deserialize(S(json));
    EXPECT_EQ(Written(value), json);
}

TEST(PlatformJson, TheWritersOwnStepsBuildAnObject)
{
    auto* writer = pravik::New<game::PlatformJsonWriter>();
    writer->WriteObjectStart();
    // The last argument says whether this is the first pair of the object: true leaves out the
    // comma before it, false writes one. The caller has to keep track of that.
    writer->WriteKeyValuePair(S("a"), pravik::Box(int32_t{1}), true);
    writer->WriteKeyValuePair(S("b"), nullptr, false);
    writer->WriteObjectEnd();
    EXPECT_EQ(writer->m_Buffer->ToString()->ToUtf8(), R"({"a":1,"b":null})");
}

} // namespace
} // namespace PlatformJsonTests
