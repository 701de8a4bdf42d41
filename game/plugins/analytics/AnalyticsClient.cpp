/*
 * Hands the game's analytics calls to the native UIKitAnalytics functions, turning managed strings
 * into UTF-8 and a managed parameter table into a std::map of tagged values. Both entry points are
 * static and keep no state here, and the native result code goes back to the caller unchanged.
 */
#include "game/plugins/analytics/AnalyticsClient.h"

#include <map>
#include <string>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/uikit/LocalAnalytics.h"

namespace game
{

using System::String;

int32_t AnalyticsClient::Start(String* applicationKey)
{
    return UIKitAnalyticsStart(applicationKey != nullptr ? applicationKey->ToUtf8() : std::string());
}

int32_t AnalyticsClient::CustomEvent(String* name, Parameters* parameters)
{
    std::map<std::string, UIKitAnalyticsValue> values;
    if (parameters != nullptr)
    {
        for (auto entry : *parameters)
        {
            if (entry.key == nullptr)
                continue;
            UIKitAnalyticsValue value;
            // The exact class of the boxed value picks the branch: a boxed int32 7 goes out as the
            // number 7, while a boxed int64 matches none of the three and goes out as its text. A
            // null value gives a null kind, so its key is still sent, with the value just as
            // UIKitAnalyticsValue constructs it.
            pravik::ClassInfo* kind = entry.value != nullptr ? entry.value->GetClass() : nullptr;
            if (kind == pravik::ElementClassOf<int32_t>())
            {
                value.isNumber = true;
                value.number = pravik::Unbox<int32_t>(entry.value);
            }
            else if (kind == pravik::ElementClassOf<double>())
            {
                value.isNumber = true;
                value.number = pravik::Unbox<double>(entry.value);
            }
            else if (kind == pravik::ElementClassOf<float>())
            {
                value.isNumber = true;
                value.number = pravik::Unbox<float>(entry.value);
            }
            else if (entry.value != nullptr)
            {
                value.text = entry.value->ToString()->ToUtf8();
            }
            values[entry.key->ToUtf8()] = value;
        }
    }
    return UIKitAnalyticsCustomEvent(name != nullptr ? name->ToUtf8() : std::string(), values);
}

namespace
{
pravik::MethodInfo kClientMethods[] = {
    PRAVIK_METHOD(AnalyticsClient, Start, kStaticMethod),
    PRAVIK_METHOD(AnalyticsClient, CustomEvent, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(AnalyticsClient,
                    {.image = kGameImage,
                     .name = "AnalyticsClient",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .methods = kClientMethods});

} // namespace game
