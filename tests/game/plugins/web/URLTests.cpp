// Addresses the bridge passes: which texts become file addresses and which
// web addresses, joins of two parts, and the bundle's version and identifier
// read from the bundle's information list.
#include <gtest/gtest.h>

#include <string>

#include "game/plugins/web/URL.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "tests/support/RaisedFailure.h"

namespace URLTests
{
namespace
{
using game::URL;
using System::String;

String* S(const char* text)
{
    // A null pointer stays a null String* and never reaches String::New, so a none text can be
    // handed on as it is.
    return text == nullptr ? nullptr : String::New(text);
}

std::string TextOf(const URL& url)
{
    return url.URLString == nullptr ? "<none>" : url.URLString->ToUtf8();
}

TEST(URL, TextsWithoutASchemeBecomeFileAddressesOrWebAddressesByTheOperation)
{
    struct Case
    {
        // One text goes through three makers: constructed is from URL::New, filePath from
        // FileURLWithPath and withString from URLWithString.
        const char* text;
        const char* constructed;
        const char* filePath;
        const char* withString;
    };
    const Case cases[] = {
        {"/var/photo.jpg", "file:///var/photo.jpg", "file:///var/photo.jpg", "http:///var/photo.jpg"},
        {"example.test/page", "file://example.test/page", "file://example.test/page",
         "http://example.test/page"},
        {"file:///a/b", "file:///a/b", "file:///a/b", "file:///a/b"},
        {"https://example.test/x", "https://example.test/x", "file://https://example.test/x",
         "https://example.test/x"},
        {"", "file://", "file://", "http://"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextOf(URL::New(S(c.text))), c.constructed);
        EXPECT_EQ(TextOf(URL::FileURLWithPath(S(c.text))), c.filePath);
        EXPECT_EQ(TextOf(URL::URLWithString(S(c.text))), c.withString);
    }
    // With one argument, none passes through without a prefix. URL::New differs and raises, as the
    // last URL test checks.
    EXPECT_EQ(TextOf(URL::FileURLWithPath(nullptr)), "<none>");
    EXPECT_EQ(TextOf(URL::URLWithString(nullptr)), "<none>");
}

TEST(URL, JoinsPutTheSeparatorBetweenPartsAndNoneJoinsAsEmpty)
{
    EXPECT_EQ(TextOf(URL::FileURLWithPath(S("/docs"), S("a.png"))), "file:///docs/a.png");
    EXPECT_EQ(TextOf(URL::URLWithString(S("example.test"), S("api"))), "http://example.test/api");
    // The base already has its scheme, so the joined text gets no second one.
    EXPECT_EQ(TextOf(URL::URLWithString(S("http://example.test"), S("api"))), "http://example.test/api");
    EXPECT_EQ(TextOf(URL::URLWithString(nullptr, S("api"))), "http:///api")
        << "a none base gives the separator and the part, which then gets its prefix";
    EXPECT_EQ(TextOf(URL::FileURLWithPath(nullptr, nullptr)), "file:///");
}

TEST(URL, FileTestDisplayAndNoneTexts)
{
    EXPECT_TRUE(URL::New(S("/tmp/x")).IsFileURL());
    EXPECT_FALSE(URL::URLWithString(S("example.test")).IsFileURL());
    EXPECT_EQ(URL::URLWithString(S("example.test")).ToString()->ToUtf8(), "[URL: http://example.test]");

    URL copy = URL::New(S("/a"));
    URL other = copy;
    // The change comes after the copy, so a text shared between the two would show up in the
    // first.
    other.set_URLString(S("http://b"));
    EXPECT_EQ(TextOf(copy), "file:///a") << "a URL is copied by value";

    // Construction raises at once, whereas FileURLWithPath(nullptr) returns a URL without a text
    // and the failure comes from IsFileURL.
    EXPECT_EQ(RaisedFailure([] { URL::New(nullptr); }), "NullReferenceException");
    EXPECT_EQ(RaisedFailure([] { URL::FileURLWithPath(nullptr).IsFileURL(); }), "NullReferenceException");
}

TEST(BridgeBundleInfo, VersionAndIdentifierComeFromTheBundleListOrAreNone)
{
    const std::string full = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleShortVersionString</key><string>1.2</string>
<key>CFBundleVersion</key><string>77</string>
<key>CFBundleIdentifier</key><string>test.tavro.bridge</string>
</dict></plist>)";
    ASSERT_TRUE(UIKitInfoPlistLoadFromMemory(full.data(), full.size()));
    // An ASSERT is needed here because the next line calls through the pointer.
    ASSERT_NE(game::BridgeBundleInfo::GetBundleVersion(), nullptr);
    EXPECT_EQ(game::BridgeBundleInfo::GetBundleVersion()->ToUtf8(), "1.2")
        << "the short version, not the build";
    ASSERT_NE(game::BridgeBundleInfo::GetBundleIdentifier(), nullptr);
    EXPECT_EQ(game::BridgeBundleInfo::GetBundleIdentifier()->ToUtf8(), "test.tavro.bridge");

    const std::string bare = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleVersion</key><string>77</string></dict></plist>)";
    // This list takes the place of the first one. It still has a CFBundleVersion, so a version
    // read from the build number as a fallback would be noticed.
    ASSERT_TRUE(UIKitInfoPlistLoadFromMemory(bare.data(), bare.size()));
    EXPECT_EQ(game::BridgeBundleInfo::GetBundleVersion(), nullptr);
    EXPECT_EQ(game::BridgeBundleInfo::GetBundleIdentifier(), nullptr);
    UIKitSetBundlePath("");
}

} // namespace
} // namespace URLTests
