#pragma once
// GetRequest: the JSON request that sends its parameters in the address: a
// text after the joining separator, a dictionary as a query (nested
// dictionaries as bracketed keys, lists as repeated keys with a list
// suffix), every key and value percent-encoded.
#include "game/plugins/web/JsonWebRequest.h"
#include "platform/pravik/text/StringBuilder.h"

namespace game
{

class GetRequest final : public JsonWebRequest
{
    PRAVIK_OBJECT(GetRequest, JsonWebRequest)
public:
    static constexpr const char* kTextJoin = "/";
    static constexpr const char* kParametersError =
        "A get request's parameters must be a text or a dictionary.";

    void Ctor(URL url, pravik::Object* parameters, bool isAsynchronous)
    {
        JsonWebRequest::Ctor(url, parameters, isAsynchronous);
        WWWObject = CreateWWWObject();
    }

    TavroEngine::WWW* CreateWWWObject() override;

    static GetRequest* CreateRequest(URL url, pravik::Object* parameters);
    static GetRequest* CreateAsyncRequest(URL url, pravik::Object* parameters);

    // The address the parameters give, or none for parameters of another
    // kind (logged).
    static System::String* AddressWith(System::String* address, pravik::Object* parameters);
    // Unreserved characters as they are, every other UTF-8 byte as %XX.
    static System::String* PercentEncoded(System::String* text);
};

} // namespace game
