/*
 * Picks, from a list of per-platform texts, the one for the platform the game runs on. The quiet
 * lookup does the search, and the logging variant adds a console line before handing over to it.
 */
#include "game/plugins/platform/PlatformValue.h"

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgeSingleton.h"

namespace game
{

namespace
{
pravik::FieldInfo kPlatformValueFields[] = {
    PRAVIK_FIELD(PlatformValue, platform, pravik::kFieldPrivate),
    PRAVIK_FIELD(PlatformValue, value, pravik::kFieldPrivate),
};
pravik::MethodInfo kPlatformValueMethods[] = {
    PRAVIK_METHOD(PlatformValue, GetCurrentPlatformValue, kStaticMethod),
    PRAVIK_METHOD(PlatformValue, CurrentPlatformValueOf, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PlatformValue, {.image = kGameImage,
                                    .name = "PlatformValue",
                                    .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                    .fields = kPlatformValueFields,
                                    .methods = kPlatformValueMethods});

System::String* PlatformValue::GetCurrentPlatformValue(Values* values)
{
    // The log does not end the call: the lookup below copes with a null or empty list itself and
    // returns null for both.
    if (values == nullptr || values->Length() == 0)
        DebugConsole::Log(System::String::New(BridgeSingletonTexts::kLogTag),
                          System::String::New(kNoValuesText), nullptr);
    return CurrentPlatformValueOf(values);
}

System::String* PlatformValue::CurrentPlatformValueOf(Values* values)
{
    if (values == nullptr)
        return nullptr;
    // The first match wins, even if its value is null. With entries (1, "a"), (0, "b"), (0, "c")
    // and running platform 0, the result is "b".
    for (uint32_t i = 0; i < values->Length(); ++i)
    {
        PlatformValue* entry = values->Data()[i];
        // A list may have null slots; they are passed over.
        if (entry != nullptr && entry->platform == kRunningPlatform)
            return entry->value;
    }
    return nullptr;
}

} // namespace game
