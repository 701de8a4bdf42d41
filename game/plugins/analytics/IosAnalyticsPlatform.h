#pragma once
// IosAnalyticsPlatform: the analytics platform wrapper on the phone, which
// takes the application's version and bundle identifier from the
// application bundle through the shell's two analytics natives.
#include "game/plugins/analytics/AnalyticsPlatform.h"

namespace game
{

class IosAnalyticsPlatform final : public AnalyticsPlatform
{
    PRAVIK_OBJECT(IosAnalyticsPlatform, AnalyticsPlatform)
public:
    // What either answers when its native is missing or fails.
    static constexpr const char* kUnknownIdentity = "unknown";

    // The bundle's version ("CFBundleVersion", else
    // "CFBundleShortVersionString"); null when it has neither.
    System::String* AppVersion() override;
    // The bundle's identifier; null when it has none.
    System::String* BundleIdentifier() override;
};

} // namespace game
