/*
 * Fills a web-view message from the bridge's dictionary and renders a message as text. The Ctor of
 * WebViewMessageIos reads the three address texts, then copies the arguments one by one into a new
 * dictionary of texts. ToString works on the same fields, with the arguments serialized by
 * PlatformJson.
 */
#include "game/plugins/web/WebViewMessage.h"

#include "game/plugins/platform_formats/BridgeDictionaryReads.h"

namespace game
{

using System::String;

namespace
{
pravik::FieldInfo kWebViewFields[] = {
    PRAVIK_FIELD(WebViewMessage, url, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebViewMessage, scheme, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebViewMessage, host, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebViewMessage, arguments, pravik::kFieldPrivate),
};
pravik::MethodInfo kWebViewMethods[] = {
    PRAVIK_CTOR(WebViewMessage, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, get_URL, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, set_URL, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, get_Scheme, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, set_Scheme, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, get_URLScheme, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, get_Host, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, set_Host, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, get_Arguments, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, set_Arguments, kPublicMethod),
    PRAVIK_METHOD(WebViewMessage, ToString, kVirtualMethod),
};
pravik::MethodInfo kWebViewIosMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &WebViewMessageIos::Ctor, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(WebViewMessage, {.image = kGameImage,
                                     .name = "WebViewMessage",
                                     .fields = kWebViewFields,
                                     .methods = kWebViewMethods});
PRAVIK_DEFINE_CLASS(WebViewMessageIos, {.image = kGameImage,
                                        .name = "WebViewMessageIos",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                        .methods = kWebViewIosMethods});

String* WebViewMessage::ToString()
{
    // Scheme "game" and host "open" give "[WebViewMessage: Scheme=game, Host=open,
    // Arguments=...]", with the serialized arguments in the last place. The url is not part of the
    // text.
    return String::Format(kTextForm, scheme, host, PlatformJson::Serialize(arguments));
}

void WebViewMessageIos::Ctor(PlatformJson::Dictionary* description)
{
    WebViewMessage::Ctor();
    pravik::NotNull(description);
    url = BridgeDictionaryReads::ReadOrDefault<String*>(description, String::New("url"));
    scheme = BridgeDictionaryReads::ReadOrDefault<String*>(description, String::New("url-scheme"));
    host = BridgeDictionaryReads::ReadOrDefault<String*>(description, String::New("host"));
    // Assigned before the early returns below, so a message built here has an empty dictionary
    // when no arguments come, while one built by the base Ctor keeps none.
    arguments = pravik::New<Arguments>();
    pravik::Object* given = nullptr;
    if (!description->TryGetValue(String::New("arguments"), &given))
        return;
    auto* query = pravik::As<PlatformJson::Dictionary>(given);
    if (query == nullptr)
        return;
    // Values are stored through their own ToString, so the number 7 becomes the text "7".
    for (auto entry : *query)
        arguments->set_Item(entry.get_Key(), pravik::NotNull(entry.get_Value())->ToString());
}

} // namespace game
