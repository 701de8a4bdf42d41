#pragma once
// Utility: turning a 2-D vector and writing an integer for display.
// AnalyticsEvents: starts the analytics client and sends the game's one
// custom event of a text and a number.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class Utility final : public pravik::Object
{
    PRAVIK_OBJECT(Utility, pravik::Object)
public:
    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr const char* kZeroText = "0";
    static constexpr const char* kNumberPattern = "#,0";

    void Ctor() {}

    // Counter-clockwise by the angle.
    static TavroEngine::Vector2 RotateVector(TavroEngine::Vector2 v, float degrees);
    static TavroEngine::Vector2 RotateVectorRadians(TavroEngine::Vector2 v, float radians);
    // The zero text for 0, else the number with thousands separators.
    static System::String* FormatNumber(int32_t value);
};

class AnalyticsEvents final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(AnalyticsEvents, TavroEngine::PravikBehaviour)
public:
    // The application key is a setting (the preference under this key);
    // without one the shipped key is used. It is never logged.
    static constexpr const char* kApplicationKeySetting = "analytics.applicationKey";
    static constexpr const char* kShippedApplicationKey = "tavro-dungeon-7f3a2c";
    static constexpr const char* kEventName = "game_event";
    static constexpr const char* kTextParameter = "name";
    static constexpr const char* kValueParameter = "value";

    void Ctor() {}

    // Enabled once the client's start answers 0.
    static void Initialise();
    // Nothing until enabled.
    static void SendEvent(System::String* text, int32_t value);

    static bool Enabled;
};

} // namespace game
