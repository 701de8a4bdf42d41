#pragma once
// URL: the address of a web resource or a local file as the platform bridge
// passes it, one text. A text without a scheme becomes a file address
// through the constructor and FileURLWithPath, a web address through
// URLWithString.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

struct URL
{
    static constexpr const char* kSchemeSeparator = "://";
    static constexpr const char* kFileScheme = "file://";
    static constexpr const char* kWebScheme = "http://";
    static constexpr const char* kPartSeparator = "/";
    static constexpr const char* kDisplayFormat = "[URL: {0}]";

    // The constructor: a text with a scheme as it is, else a file address.
    // A none text raises NullReferenceException.
    static URL New(System::String* text);

    static URL FileURLWithPath(System::String* path);
    static URL FileURLWithPath(System::String* basePath, System::String* relativePath);
    static URL URLWithString(System::String* text);
    static URL URLWithString(System::String* baseText, System::String* relativeText);

    // A none text raises NullReferenceException.
    bool IsFileURL() const;
    System::String* get_URLString() const { return URLString; }
    void set_URLString(System::String* value) { URLString = value; }
    System::String* ToString() const;

    System::String* URLString; // may be none
};
PRAVIK_VALUE_TYPE(URL);

// The application's version and identifier as the main bundle states them,
// through the native-plugin package's utility calls; none when absent.
class BridgeBundleInfo final : public pravik::Object
{
    PRAVIK_OBJECT(BridgeBundleInfo, pravik::Object)
public:
    static System::String* GetBundleVersion();
    static System::String* GetBundleIdentifier();
};

} // namespace game
