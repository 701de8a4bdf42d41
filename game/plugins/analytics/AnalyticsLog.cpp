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
    return handler == nullptr ? nullptr : dynamic_cast<IAnalyticsLogHandler*>(handler);
}
} // namespace

void AnalyticsLog::SetHandler(pravik::Object* handler)
{
    if (handler != nullptr && HandlerOf(handler) == nullptr)
        pravik::ThrowArgument("The object is no analytics log handler.", "handler");
    s_Handler = handler;
}

void AnalyticsLog::Debug(System::String* text)
{
    if (IAnalyticsLogHandler* handler = HandlerOf(s_Handler); handler != nullptr && Enabled && s_Level == 3)
        handler->Log(3, text);
}

void AnalyticsLog::Error(System::String* text)
{
    IAnalyticsLogHandler* handler = HandlerOf(s_Handler);
    if (handler != nullptr && ((Enabled && s_Level == 1) || s_Level == 2 || s_Level == 3))
        handler->Log(1, text);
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
