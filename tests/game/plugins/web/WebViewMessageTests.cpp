// The web view's message to the game, read from the web-view bridge's
// description of a navigation to the game's own scheme.
#include <gtest/gtest.h>

#include "game/plugins/platform_formats/PlatformJson.h"
#include "game/plugins/web/WebViewMessage.h"
#include "platform/pravik/String.h"
#include "tests/support/RaisedFailure.h"

namespace WebViewMessageTests
{
namespace
{

using game::PlatformJson;
using game::WebViewMessageIos;
using System::String;

// The JSON must be an object at its top level. The check only records a failure and goes on.
// Exceptions of the constructor pass through to the caller, which the last test depends on.
WebViewMessageIos* Read(const char* json)
{
    auto* description = pravik::As<PlatformJson::Dictionary>(PlatformJson::Deserialize(String::New(json)));
    EXPECT_NE(description, nullptr) << json;
    return pravik::New<WebViewMessageIos>(description);
}

std::string Text(String* text)
{
    // None and empty must stay apart, because a host may be either.
    return text == nullptr ? "(none)" : text->ToUtf8();
}

std::string Argument(game::WebViewMessage* message, const char* key)
{
    String* value = nullptr;
    // Three outcomes can be told apart: the key is absent, its value is none, or it has a text.
    return message->get_Arguments()->TryGetValue(String::New(key), &value) ? Text(value) : "(missing)";
}

TEST(WebViewMessage, TheDescriptionsTextsAndEveryArgumentAsTextAreKept)
{
    // The "name" argument does not occur in the address's query. It is kept all the same, which
    // shows that the arguments come from the description's own entry and not from parsing the
    // address.
    WebViewMessageIos* message =
        Read(R"({"url":"tavrogame://shop?item=7&free=true","url-scheme":"tavrogame",)"
             R"("host":"shop","arguments":{"item":7,"free":true,"name":"axe"}})");
    EXPECT_EQ(Text(message->get_URL()), "tavrogame://shop?item=7&free=true");
    EXPECT_EQ(Text(message->get_Scheme()), "tavrogame");
    // Both getters give the description's "url-scheme" entry.
    EXPECT_EQ(Text(message->get_URLScheme()), "tavrogame");
    EXPECT_EQ(Text(message->get_Host()), "shop");
    EXPECT_EQ(message->get_Arguments()->get_Count(), 3);
    EXPECT_EQ(Argument(message, "item"), "7") << "numbers are kept as their text";
    // A boolean takes the capitalized form "True", not the JSON spelling.
    EXPECT_EQ(Argument(message, "free"), "True");
    EXPECT_EQ(Argument(message, "name"), "axe");
    // All argument values are texts by now, so even 7 is printed in quotes.
    EXPECT_EQ(
        message->ToString()->ToUtf8(),
        R"([WebViewMessage: Scheme=tavrogame, Host=shop, Arguments={"item":"7","free":"True","name":"axe"}])");
}

TEST(WebViewMessage, MissingPartsReadAsNoneAndArgumentsStayAnEmptyDictionary)
{
    struct Case
    {
        const char* json;
        const char* url;
    };
    // Arguments given as a text or a list are passed over, not treated as an error. The first case
    // has an address with a scheme in it, yet the scheme reads as none: it is taken from its own
    // entry and never worked out from the address.
    for (const Case& c :
         {Case{R"({"url":"tavrogame://"})", "tavrogame://"}, Case{R"({"arguments":"a=1"})", "(none)"},
          Case{R"({"arguments":[1,2],"host":""})", "(none)"}, Case{"{}", "(none)"}})
    {
        SCOPED_TRACE(c.json);
        WebViewMessageIos* message = Read(c.json);
        EXPECT_EQ(Text(message->get_URL()), c.url);
        EXPECT_EQ(Text(message->get_Scheme()), "(none)");
        ASSERT_NE(message->get_Arguments(), nullptr);
        EXPECT_EQ(message->get_Arguments()->get_Count(), 0);
    }
    EXPECT_EQ(Text(Read(R"({"host":""})")->get_Host()), "") << "an address without a host has an empty one";
}

TEST(WebViewMessage, ANoneDescriptionOrArgumentValueIsANullReference)
{
    EXPECT_EQ(RaisedFailure([] { pravik::New<WebViewMessageIos>(nullptr); }), "NullReferenceException");
    // A null argument has no text to be turned into, so the constructor raises and does not skip
    // the entry.
    EXPECT_EQ(RaisedFailure([] { Read(R"({"arguments":{"a":null}})"); }), "NullReferenceException");
}

} // namespace
} // namespace WebViewMessageTests
