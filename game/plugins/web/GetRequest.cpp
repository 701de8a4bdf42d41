#include "game/plugins/web/GetRequest.h"

#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
pravik::MethodInfo kGetRequestMethods[] = {
    PRAVIK_METHOD(GetRequest, CreateWWWObject, kVirtualMethod),
    PRAVIK_METHOD(GetRequest, CreateRequest, kStaticMethod),
    PRAVIK_METHOD(GetRequest, CreateAsyncRequest, kStaticMethod),
};

struct QueryWriter
{
    System::Text::StringBuilder* text;
    int32_t pairs;

    void Append(const std::string& utf8) { text->Append(System::String::New(utf8)); }

    // Keys arrive encoded; only the structure (brackets, '=', '&') is raw.
    void Write(const std::string& prefix, pravik::Object* value)
    {
        if (auto* dictionary = pravik::As<PlatformJson::Dictionary>(value))
        {
            for (auto pair : *dictionary)
            {
                std::string key = GetRequest::PercentEncoded(pair.key)->ToUtf8();
                Write(prefix.empty() ? key : prefix + "[" + key + "]", pair.value);
            }
            return;
        }
        // The enumerables a caller hands the bridge: its lists and object
        // arrays (a text is enumerable too, yet one value).
        if (auto* list = pravik::As<PlatformJson::List>(value))
        {
            for (int32_t i = 0; i < list->get_Count(); ++i)
                Write(prefix + "[]", list->get_Item(i));
            return;
        }
        if (auto* array = pravik::As<pravik::Array<pravik::Object*>>(value))
        {
            for (pravik::Object* item : *array)
                Write(prefix + "[]", item);
            return;
        }
        System::String* valueText = value != nullptr ? value->ToString() : System::String::Empty();
        Append((pairs == 0 ? "?" : "&") + prefix + "=" + GetRequest::PercentEncoded(valueText)->ToUtf8());
        ++pairs;
    }
};
} // namespace

PRAVIK_DEFINE_CLASS(GetRequest, {.image = kGameImage, .name = "GetRequest", .methods = kGetRequestMethods});

System::String* GetRequest::PercentEncoded(System::String* text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : System::String::ToUtf8(text))
    {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved)
            encoded += static_cast<char>(c);
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return System::String::New(encoded);
}

System::String* GetRequest::AddressWith(System::String* address, pravik::Object* parameters)
{
    if (parameters == nullptr)
        return address;
    if (auto* text = pravik::As<System::String>(parameters))
        return System::String::Concat(address, System::String::New(kTextJoin), text);
    auto* dictionary = pravik::As<PlatformJson::Dictionary>(parameters);
    if (dictionary == nullptr)
    {
        TavroEngine::Debug::LogError(System::String::New(kParametersError));
        return nullptr;
    }
    if (dictionary->get_Count() == 0)
        return address;
    QueryWriter writer{pravik::New<System::Text::StringBuilder>(address), 0};
    writer.Write("", dictionary);
    return writer.text->ToString();
}

TavroEngine::WWW* GetRequest::CreateWWWObject()
{
    System::String* address = AddressWith(m_URL.URLString, Parameters);
    if (address == nullptr)
        return nullptr;
    return pravik::New<TavroEngine::WWW>(address);
}

GetRequest* GetRequest::CreateRequest(URL url, pravik::Object* parameters)
{
    return pravik::New<GetRequest>(url, parameters, false);
}

GetRequest* GetRequest::CreateAsyncRequest(URL url, pravik::Object* parameters)
{
    return pravik::New<GetRequest>(url, parameters, true);
}

} // namespace game
