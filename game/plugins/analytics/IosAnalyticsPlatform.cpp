#include "game/plugins/analytics/IosAnalyticsPlatform.h"

#include "platform/pravik/Exception.h"
#include "platform/pravik/InternalCalls.h"
#include "platform/pravik/Pravik.h"

namespace game
{

PRAVIK_DEFINE_CLASS(IosAnalyticsPlatform, {.image = kGameImage,
                                           .name = "IosAnalyticsPlatform",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed});

namespace
{
using BundleText = char* (*)();

// The native's copy as a managed string, the copy freed; any failure (the
// entry point missing among them) gives the fixed text.
System::String* AskBundle(const char* native)
{
    try
    {
        auto ask =
            reinterpret_cast<BundleText>(const_cast<void*>(pravik::ResolveInternalCallOrThrow(native)));
        char* text = ask();
        if (text == nullptr)
            return nullptr;
        System::String* value = System::String::New(text);
        pravik_free(text);
        return value;
    }
    catch (const pravik::ManagedException&)
    {
        return System::String::New(IosAnalyticsPlatform::kUnknownIdentity);
    }
}
} // namespace

System::String* IosAnalyticsPlatform::AppVersion()
{
    return AskBundle("AnalyticsNativeAppVersion");
}

System::String* IosAnalyticsPlatform::BundleIdentifier()
{
    return AskBundle("AnalyticsNativeBundleIdentifier");
}

} // namespace game
