/*
 * Passes log texts to the one installed handler, once the level test has passed and the remembered
 * secrets are overwritten. Debug and Error look the handler up on each call, so with none
 * installed they do nothing. Level, handler and secrets are static and therefore shared by the
 * whole process.
 */
#include "game/plugins/analytics/AnalyticsLog.h"

#include "managed/engine/core/Debug.h"
#include "platform/pravik/Exception.h"

namespace game
{

PRAVIK_DEFINE_CLASS(AnalyticsLog, {.image = kGameImage, .name = "AnalyticsLog"});
PRAVIK_DEFINE_CLASS(EngineLogHandler, {.image = kGameImage, .name = "EngineLogHandler"});

namespace
{
IAnalyticsLogHandler* HandlerOf(pravik::Object* handler)
{
    // The interface is no base of pravik::Object, so only a run-time cast can find it. An object
    // without it gives null, which SetHandler uses as its test.
    return handler == nullptr ? nullptr : dynamic_cast<IAnalyticsLogHandler*>(handler);
}
} // namespace

void AnalyticsLog::SetHandler(pravik::Object* handler)
{
    // Tested before the assignment, so a refused object leaves the earlier handler in place.
    if (handler != nullptr && HandlerOf(handler) == nullptr)
        pravik::ThrowArgument("The object is no analytics log handler.", "handler");
    s_Handler = handler;
}

void AnalyticsLog::Debug(System::String* text)
{
    if (IAnalyticsLogHandler* handler = HandlerOf(s_Handler); handler != nullptr && Enabled && s_Level == 3)
        handler->Log(3, Masked(text));
}

void AnalyticsLog::Error(System::String* text)
{
    IAnalyticsLogHandler* handler = HandlerOf(s_Handler);
    if (handler != nullptr && ((Enabled && s_Level == 1) || s_Level == 2 || s_Level == 3))
        handler->Log(1, Masked(text));
}

void AnalyticsLog::Mask(System::String* secret)
{
    if (secret == nullptr || secret->get_Length() < kMinMaskedLength)
        return;
    std::string text = secret->ToUtf8();
    // The same identifier is handed in again at a later start, and the list must not grow with it.
    for (const std::string& known : s_Masked)
        if (known == text)
            return;
    s_Masked.push_back(text);
}

System::String* AnalyticsLog::Masked(System::String* text)
{
    if (text == nullptr || s_Masked.empty())
        return text;
    std::string line = text->ToUtf8();
    bool changed = false;
    // The search goes on behind the four asterisks just written, so a replacement is not scanned
    // again.
    for (const std::string& secret : s_Masked)
        for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + 4))
        {
            line.replace(at, secret.size(), "****");
            changed = true;
        }
    return changed ? System::String::New(line) : text;
}

void EngineLogHandler::Log(int32_t level, System::String* text)
{
    switch (level)
    {
    case 3:
        TavroEngine::Debug::Log(text);
        break;
    case 2:
        TavroEngine::Debug::LogWarning(text);
        break;
    case 1:
        TavroEngine::Debug::LogError(text);
        break;
    default:
        break;
    }
}

} // namespace game
