#include "game/plugins/web/JsonWebRequest.h"

#include "managed/engine/core/Debug.h"
#include "platform/pravik/text/Encoding.h"

namespace game
{

namespace
{
pravik::FieldInfo kJsonWebRequestFields[] = {
    PRAVIK_FIELD(JsonWebRequest, Parameters, pravik::kFieldPrivate),
    PRAVIK_FIELD(JsonWebRequest, OnSuccess, pravik::kFieldPrivate),
    PRAVIK_FIELD(JsonWebRequest, OnFailure, pravik::kFieldPrivate),
};
pravik::MethodInfo kJsonWebRequestMethods[] = {
    PRAVIK_METHOD(JsonWebRequest, OnFetchingResponse, kVirtualMethod),
    PRAVIK_METHOD(JsonWebRequest, DidFailStartRequestWithError, kVirtualMethod),
    PRAVIK_METHOD(JsonWebRequest, get_Parameters, kAccessorMethod),
    PRAVIK_METHOD(JsonWebRequest, set_Parameters, kAccessorMethod),
    PRAVIK_METHOD(JsonWebRequest, get_OnSuccess, kAccessorMethod),
    PRAVIK_METHOD(JsonWebRequest, set_OnSuccess, kAccessorMethod),
    PRAVIK_METHOD(JsonWebRequest, get_OnFailure, kAccessorMethod),
    PRAVIK_METHOD(JsonWebRequest, set_OnFailure, kAccessorMethod),
};
pravik::MethodInfo kPostMethods[] = {
    PRAVIK_METHOD(PostRequest, CreateWWWObject, kVirtualMethod),
    PRAVIK_METHOD(PostRequest, CreateRequest, kStaticMethod),
    PRAVIK_METHOD(PostRequest, CreateAsyncRequest, kStaticMethod),
};
pravik::MethodInfo kJsonWebRequestCallbackMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, JsonResponseCallback),
};
} // namespace

PRAVIK_DEFINE_CLASS(JsonResponseCallback, {.image = kGameImage,
                                           .name = "JsonResponseCallback",
                                           .methods = kJsonWebRequestCallbackMethods});
PRAVIK_DEFINE_CLASS(JsonWebRequest, {.image = kGameImage,
                                     .name = "JsonWebRequest",
                                     .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                     .fields = kJsonWebRequestFields,
                                     .methods = kJsonWebRequestMethods});
PRAVIK_DEFINE_CLASS(PostRequest, {.image = kGameImage, .name = "PostRequest", .methods = kPostMethods});

PlatformJson::Dictionary* JsonWebRequest::ErrorDictionary(System::String* error)
{
    auto* dictionary = pravik::New<PlatformJson::Dictionary>();
    dictionary->set_Item(System::String::New(kErrorKey), error);
    return dictionary;
}

void JsonWebRequest::OnFetchingResponse()
{
    System::String* error = WWWObject->get_error();
    if (System::String::IsNullOrEmpty(error))
    {
        auto* reply = pravik::As<PlatformJson::Dictionary>(PlatformJson::Deserialize(WWWObject->get_text()));
        if (OnSuccess != nullptr)
            OnSuccess->Invoke(reply);
        return;
    }
    if (OnFailure != nullptr)
        OnFailure->Invoke(ErrorDictionary(error));
}

void JsonWebRequest::DidFailStartRequestWithError(System::String* error)
{
    if (OnFailure != nullptr)
        OnFailure->Invoke(ErrorDictionary(error));
}

TavroEngine::WWW* PostRequest::CreateWWWObject()
{
    if (Parameters == nullptr)
    {
        TavroEngine::Debug::LogWarning(System::String::New(kNoParametersWarning));
        return pravik::New<TavroEngine::WWW>(m_URL.URLString);
    }
    auto* dictionary = pravik::As<PlatformJson::Dictionary>(Parameters);
    if (dictionary == nullptr)
    {
        TavroEngine::Debug::LogError(System::String::New(kParametersError));
        return nullptr;
    }
    pravik::Array<uint8_t>* body =
        System::Text::Encoding::get_UTF8()->GetBytes(PlatformJson::Serialize(dictionary));
    return pravik::New<TavroEngine::WWW>(m_URL.URLString, body);
}

PostRequest* PostRequest::CreateRequest(URL url, pravik::Object* parameters)
{
    return pravik::New<PostRequest>(url, parameters, false);
}

PostRequest* PostRequest::CreateAsyncRequest(URL url, pravik::Object* parameters)
{
    return pravik::New<PostRequest>(url, parameters, true);
}

} // namespace game
