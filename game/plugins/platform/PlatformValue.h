#pragma once
// PlatformValue: one text for one platform; a list of them holds a setting
// (a store identifier, an achievement's identifier) per platform, and the
// running platform reads the entry for 0.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"

namespace game
{

class PlatformValue final : public pravik::Object
{
    PRAVIK_OBJECT(PlatformValue, pravik::Object)
public:
    // The platform this system runs as; 1 and 2 are the others a list holds.
    static constexpr int32_t kRunningPlatform = 0;
    static constexpr const char* kNoValuesText = "The list of platform values is empty.";

    using Values = pravik::Array<PlatformValue*>;

    void Ctor() {}
    void Ctor(int32_t platformNumber, System::String* text)
    {
        platform = platformNumber;
        value = text;
    }

    int32_t get_Platform() const { return platform; }
    System::String* get_Value() const { return value; }

    // The value of the first entry for the running platform, none when
    // there is none; a none or empty list logs that first.
    static System::String* GetCurrentPlatformValue(Values* values);
    // The same without a word: none for a none list.
    static System::String* CurrentPlatformValueOf(Values* values);

    int32_t platform = 0;
    System::String* value = nullptr;
};

} // namespace game
