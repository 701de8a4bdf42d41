/*
 * Turns a parsed JSON reply or an error dictionary into a WebResponse value. FromResponse reads
 * from the outside in and returns what it has as soon as a level is missing, so Status can be set
 * while the other fields are still none. FromError puts its one error text into the same Errors
 * list.
 */
#include "game/plugins/web/WebResponse.h"

#include "game/plugins/platform_formats/BridgeDictionaryReads.h"
#include "game/plugins/web/JsonWebRequest.h"

namespace game::bridge
{

namespace
{
pravik::FieldInfo kWebResponseFields[] = {
    PRAVIK_FIELD(WebResponse, Status, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebResponse, Message, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebResponse, Data, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebResponse, Errors, pravik::kFieldPrivate),
};

System::String* WebResponseKey(const char* text)
{
    return System::String::New(text);
}
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(WebResponse,
                         {.image = kGameImage, .name = "WebResponse", .fields = kWebResponseFields});

WebResponse WebResponse::FromResponse(PlatformJson::Dictionary* json)
{
    WebResponse response{0, nullptr, nullptr, nullptr};
    response.Status = BridgeDictionaryReads::ReadOrDefault<int32_t>(json, WebResponseKey(kStatusKey));
    pravik::Object* entry = nullptr;
    if (!json->TryGetValue(WebResponseKey(kResponseKey), &entry))
        return response;
    auto* envelope = pravik::As<PlatformJson::Dictionary>(entry);
    // The data key decides whether the rest is read: a reply with status 5 and a response entry
    // holding only a message gives Status 5 and no Message.
    if (envelope == nullptr || !envelope->ContainsKey(WebResponseKey(kDataKey)))
        return response;
    pravik::Object* data = nullptr;
    envelope->TryGetValue(WebResponseKey(kDataKey), &data);
    response.Data = pravik::As<PlatformJson::Dictionary>(data);
    response.Message =
        BridgeDictionaryReads::ReadOrDefault<System::String*>(envelope, WebResponseKey(kMessageKey));
    response.Errors =
        BridgeDictionaryReads::ReadOrDefault<PlatformJson::List*>(envelope, WebResponseKey(kErrorsKey));
    return response;
}

WebResponse WebResponse::FromError(PlatformJson::Dictionary* errorDictionary)
{
    WebResponse response{0, nullptr, nullptr, pravik::New<PlatformJson::List>()};
    pravik::Object* error = nullptr;
    pravik::NotNull(errorDictionary)->TryGetValue(WebResponseKey(JsonWebRequest::kErrorKey), &error);
    // Adds an element even when the entry is missing or no text, so Errors then holds a single
    // none.
    response.Errors->Add(pravik::As<System::String>(error));
    return response;
}

} // namespace game::bridge
