/*
 * Rotates vectors, formats integers and sends the analytics event. The analytics part hangs on one
 * static flag: Initialise sets Enabled when the session starts, and SendEvent returns at once
 * until then, so Initialise has to run first.
 */
#include "game/types/Utility.h"

#include <cmath>
#include <string>

#include "game/plugins/analytics/AnalyticsEntry.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "platform/pravik/Boxing.h"

namespace game
{

using System::String;
using TavroEngine::Vector2;

// Initialise only ever sets this to true, so a later start that does not succeed leaves sending
// enabled.
bool AnalyticsEvents::Enabled = false;

Vector2 Utility::RotateVector(Vector2 v, float degrees)
{
    return RotateVectorRadians(v, degrees * kDegreesToRadians);
}

// Turning (1, 0) by a quarter turn gives c = 0 and s = 1, hence (0, 1). The length of the vector
// is kept.
Vector2 Utility::RotateVectorRadians(Vector2 v, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

String* Utility::FormatNumber(int32_t value)
{
    if (value == 0)
        return String::New(kZeroText);
    // "#,0": groups of three digits, comma-separated.
    const int64_t wide = value;
    // The sign is taken off in 64 bits because the magnitude of -2147483648 does not fit in
    // int32_t; it is put back after grouping.
    std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string grouped;
    // The first group takes the digits left over from full threes: 1234567 has 7 digits, so it
    // starts with "1" and the loop adds ",234" and ",567". With 6 digits the remainder is 0 and
    // the first group is a full three, which avoids a leading comma.
    const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    grouped = digits.substr(0, first);
    for (size_t i = first; i < digits.size(); i += 3)
        grouped += "," + digits.substr(i, 3);
    return String::New(wide < 0 ? "-" + grouped : grouped);
}

void AnalyticsEvents::Initialise()
{
    String* setting = String::New(kApplicationKeySetting);
    String* key = TavroEngine::PlayerPrefs::HasKey(setting) ? TavroEngine::PlayerPrefs::GetString(setting)
                                                            : String::New(kShippedApplicationKey);
    // Any result other than Success leaves the flag as it was, and nothing here tries again.
    if (AnalyticsEntry::StartSession(key) == AnalyticsResult::Success)
        Enabled = true;
}

void AnalyticsEvents::SendEvent(String* text, int32_t value)
{
    if (!Enabled)
        return;
    auto* parameters = pravik::New<AnalyticsEntry::Parameters>();
    parameters->set_Item(String::New(kTextParameter), text);
    // The number is boxed because the parameters hold objects, as the text already is.
    parameters->set_Item(String::New(kValueParameter), pravik::Box(value));
    AnalyticsEntry::CustomEvent(String::New(kEventName), parameters);
}

namespace
{
pravik::MethodInfo kUtilityMethods[] = {
    PRAVIK_CTOR(Utility, kPublicMethod),
    PRAVIK_METHOD(Utility, RotateVector, kStaticMethod),
    PRAVIK_METHOD(Utility, RotateVectorRadians, kStaticMethod),
    PRAVIK_METHOD(Utility, FormatNumber, kStaticMethod),
};
pravik::FieldInfo kEventsFields[] = {
    PRAVIK_STATIC_FIELD(AnalyticsEvents, Enabled, pravik::kFieldPublic),
};
pravik::MethodInfo kEventsMethods[] = {
    PRAVIK_CTOR(AnalyticsEvents, kPublicMethod),
    PRAVIK_METHOD(AnalyticsEvents, Initialise, kStaticMethod),
    PRAVIK_METHOD(AnalyticsEvents, SendEvent, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Utility, {.image = kGameImage, .name = "Utility", .methods = kUtilityMethods});
PRAVIK_DEFINE_CLASS(AnalyticsEvents, {.image = kGameImage,
                                      .name = "AnalyticsEvents",
                                      .fields = kEventsFields,
                                      .methods = kEventsMethods});

} // namespace game
