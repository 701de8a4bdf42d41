#pragma once
// JsonWebRequest: a bridge request that carries parameters and reports its
// reply as a dictionary read from JSON (none when the reply is no JSON
// object), or its failure as a dictionary of one entry, the error text.
#include "game/plugins/platform_formats/PlatformJson.h"
#include "game/plugins/web/WebRequest.h"
#include "platform/pravik/Delegate.h"

namespace game
{

class JsonResponseCallback final : public pravik::DelegateOf<void(PlatformJson::Dictionary*)>
{
    PRAVIK_OBJECT(JsonResponseCallback, pravik::DelegateOf<void(PlatformJson::Dictionary*)>)
};

class JsonWebRequest : public WebRequest
{
    PRAVIK_OBJECT(JsonWebRequest, WebRequest)
public:
    static constexpr const char* kErrorKey = "error";

    void Ctor(URL url, pravik::Object* parameters, bool isAsynchronous)
    {
        WebRequest::Ctor(url, isAsynchronous);
        Parameters = parameters;
    }

    void OnFetchingResponse() override;
    void DidFailStartRequestWithError(System::String* error) override;

    pravik::Object* get_Parameters() { return Parameters; }
    void set_Parameters(pravik::Object* value) { Parameters = value; }
    JsonResponseCallback* get_OnSuccess() { return OnSuccess; }
    void set_OnSuccess(JsonResponseCallback* value) { OnSuccess = value; }
    JsonResponseCallback* get_OnFailure() { return OnFailure; }
    void set_OnFailure(JsonResponseCallback* value) { OnFailure = value; }

    static PlatformJson::Dictionary* ErrorDictionary(System::String* error);

    pravik::Object* Parameters = nullptr;
    JsonResponseCallback* OnSuccess = nullptr;
    JsonResponseCallback* OnFailure = nullptr;
};

// Sends its dictionary of parameters as a UTF-8 JSON body (a post); without
// parameters a plain fetch, with any other kind no transfer at all.
class PostRequest final : public JsonWebRequest
{
    PRAVIK_OBJECT(PostRequest, JsonWebRequest)
public:
    static constexpr const char* kNoParametersWarning =
        "A post request without parameters is sent as a fetch.";
    static constexpr const char* kParametersError = "A post request's parameters must be a dictionary.";

    void Ctor(URL url, pravik::Object* parameters, bool isAsynchronous)
    {
        JsonWebRequest::Ctor(url, parameters, isAsynchronous);
        WWWObject = CreateWWWObject();
    }

    TavroEngine::WWW* CreateWWWObject() override;

    static PostRequest* CreateRequest(URL url, pravik::Object* parameters);
    static PostRequest* CreateAsyncRequest(URL url, pravik::Object* parameters);
};

} // namespace game
