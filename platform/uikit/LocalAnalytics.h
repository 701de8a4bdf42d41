#pragma once
// LocalAnalytics: the analytics client on this system. Events are appended
// as JSON lines ({"event": name, "parameters": {...}}) to "analytics.jsonl"
// in the library folder (or the file in $TAVRO_ANALYTICS_FILE). The
// application key is checked for presence only and is never written out.
#include <cstdint>
#include <map>
#include <string>

// Result codes, as the platform's client gives them.
constexpr int kUIKitAnalyticsOk = 0;
constexpr int kUIKitAnalyticsNoKey = 1;
constexpr int kUIKitAnalyticsNotStarted = 2;
constexpr int kUIKitAnalyticsWriteFailed = 3;

struct UIKitAnalyticsValue
{
    bool isNumber = false;
    double number = 0.0;
    std::string text;
};

int UIKitAnalyticsStart(const std::string& applicationKey);
int UIKitAnalyticsCustomEvent(const std::string& name,
                              const std::map<std::string, UIKitAnalyticsValue>& parameters);
// The file events go to; tests point it elsewhere (empty restores it), which
// also forgets a start.
void UIKitAnalyticsSetFile(const std::string& path);
std::string UIKitAnalyticsFile();
