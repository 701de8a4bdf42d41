#pragma once
// WebViewMessage: what a page in the platform's web view tells the game by
// navigating to an address of a registered scheme: the whole address, its
// scheme and host, and its query as key/value texts. WebViewMessageIos reads
// it from the web-view bridge's description of the navigation.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class WebViewMessage : public pravik::Object
{
    PRAVIK_OBJECT(WebViewMessage, pravik::Object)
public:
    using Arguments = System::Collections::Generic::Dictionary<System::String*, System::String*>;

    static constexpr const char* kTextForm = "[WebViewMessage: Scheme={0}, Host={1}, Arguments={2}]";

    void Ctor() {}

    System::String* get_URL() const { return url; }
    void set_URL(System::String* value) { url = value; }
    System::String* get_Scheme() const { return scheme; }
    void set_Scheme(System::String* value) { scheme = value; }
    // The older name of Scheme, kept for callers that still read it.
    System::String* get_URLScheme() const { return scheme; }
    System::String* get_Host() const { return host; }
    void set_Host(System::String* value) { host = value; }
    Arguments* get_Arguments() const { return arguments; }
    void set_Arguments(Arguments* value) { arguments = value; }

    System::String* ToString() override;

    System::String* url = nullptr;
    System::String* scheme = nullptr;
    System::String* host = nullptr;
    Arguments* arguments = nullptr;
};

class WebViewMessageIos final : public WebViewMessage
{
    PRAVIK_OBJECT(WebViewMessageIos, WebViewMessage)
public:
    // "url", "url-scheme" and "host" as texts (none when missing); every
    // entry of the "arguments" dictionary as text to text, none of them when
    // it is missing or no dictionary. A none description, or an argument
    // whose value is none, raises NullReferenceException.
    void Ctor(PlatformJson::Dictionary* description);
};

} // namespace game
