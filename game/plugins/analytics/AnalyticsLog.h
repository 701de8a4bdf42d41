#pragma once
// AnalyticsLog: the analytics client's one log, forwarding to a handler the
// entry class installs (EngineLogHandler: the engine's log). Levels: 0
// nothing, 1 errors, 2 warnings, 3 everything. Callers test Enabled before
// they build a debug text, so that nothing is formatted while logging is off.
#include <cstdint>
#include <string>
#include <vector>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

class IAnalyticsLogHandler
{
public:
    virtual ~IAnalyticsLogHandler() = default;
    virtual void Log(int32_t level, System::String* text) = 0;
};

class AnalyticsLog final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsLog, pravik::Object)
public:
    static void SetLevel(int32_t level) { s_Level = level; }
    // `handler` is a managed object implementing IAnalyticsLogHandler, or none.
    static void SetHandler(pravik::Object* handler);
    // To the handler at level 3, only while Enabled and at level 3.
    static void Debug(System::String* text);
    // To the handler at level 1 while Enabled at level 1, and at levels 2
    // and 3 whatever Enabled says.
    static void Error(System::String* text);
    // Texts no log line shows (device identifier, application key,
    // receipts, signatures): each is written as "****". Texts shorter than
    // kMinMaskedLength are not taken, as they would blot out ordinary words.
    static void Mask(System::String* secret);
    static void ForgetMasks() { s_Masked.clear(); }
    static System::String* Masked(System::String* text);
    static constexpr int32_t kMinMaskedLength = 6;

    static inline bool Enabled = false;
    static inline int32_t s_Level = 0;
    static inline pravik::Object* s_Handler = nullptr; // static data the collector scans
    static inline std::vector<std::string> s_Masked;
};

class EngineLogHandler final : public pravik::Object, public IAnalyticsLogHandler
{
    PRAVIK_OBJECT(EngineLogHandler, pravik::Object)
public:
    // 3: information, 2: warning, 1: error; any other level writes nothing.
    void Log(int32_t level, System::String* text) override;
};

} // namespace game
