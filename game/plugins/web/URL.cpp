#include "game/plugins/web/URL.h"

#include "platform/pravik/Throw.h"
#include "platform/uikit/BridgeUtilityNative.h"

namespace game
{

namespace
{
pravik::FieldInfo kURLFields[] = {
    PRAVIK_FIELD(URL, URLString, pravik::kFieldPrivate),
};
pravik::MethodInfo kBundleInfoMethods[] = {
    PRAVIK_METHOD(BridgeBundleInfo, GetBundleVersion, kStaticMethod),
    PRAVIK_METHOD(BridgeBundleInfo, GetBundleIdentifier, kStaticMethod),
};

System::String* URLText(const char* literal)
{
    return System::String::New(literal);
}

bool HasScheme(System::String* text)
{
    return text->IndexOf(URLText(URL::kSchemeSeparator)) >= 0;
}

// A none part joins as empty text.
System::String* Joined(System::String* basePart, System::String* relativePart)
{
    return System::String::Concat(basePart == nullptr ? System::String::Empty() : basePart,
                                  URLText(URL::kPartSeparator),
                                  relativePart == nullptr ? System::String::Empty() : relativePart);
}

// The native call's copy becomes a managed text and is released at once.
System::String* TakeNativeText(char* text)
{
    if (text == nullptr)
        return nullptr;
    System::String* managed = System::String::New(text);
    BridgeUtilityFreeText(text);
    return managed;
}
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(URL, {.image = kGameImage, .name = "URL", .fields = kURLFields});
PRAVIK_DEFINE_CLASS(BridgeBundleInfo,
                    {.image = kGameImage, .name = "BridgeBundleInfo", .methods = kBundleInfoMethods});

URL URL::New(System::String* text)
{
    if (text == nullptr)
        pravik::ThrowNullReference();
    if (HasScheme(text))
        return URL{text};
    return URL{System::String::Concat(URLText(kFileScheme), text)};
}

URL URL::FileURLWithPath(System::String* path)
{
    if (path == nullptr)
        return URL{nullptr};
    if (path->StartsWith(URLText(kFileScheme)))
        return URL{path};
    return URL{System::String::Concat(URLText(kFileScheme), path)};
}

URL URL::FileURLWithPath(System::String* basePath, System::String* relativePath)
{
    return FileURLWithPath(Joined(basePath, relativePath));
}

URL URL::URLWithString(System::String* text)
{
    if (text == nullptr || HasScheme(text))
        return URL{text};
    return URL{System::String::Concat(URLText(kWebScheme), text)};
}

URL URL::URLWithString(System::String* baseText, System::String* relativeText)
{
    return URLWithString(Joined(baseText, relativeText));
}

bool URL::IsFileURL() const
{
    if (URLString == nullptr)
        pravik::ThrowNullReference();
    return URLString->StartsWith(URLText(kFileScheme));
}

System::String* URL::ToString() const
{
    return System::String::Format(kDisplayFormat, URLString);
}

System::String* BridgeBundleInfo::GetBundleVersion()
{
    return TakeNativeText(BridgeUtilityGetBundleVersion());
}

System::String* BridgeBundleInfo::GetBundleIdentifier()
{
    return TakeNativeText(BridgeUtilityGetBundleIdentifier());
}

} // namespace game
