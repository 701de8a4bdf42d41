/*
 * Answers the analytics client's questions from the engine's Application and SystemInfo, changing
 * a value's form only where the client needs another. Nothing is cached here, so each call asks
 * the engine anew. The only state is Random, which Ctor makes and NewSessionId draws on, so Ctor
 * has to run first.
 */
#include "game/plugins/analytics/AnalyticsPlatform.h"

#include <cstring>
#include <string>

#include "managed/engine/core/Application.h"
#include "managed/engine/rendering/SystemInfo.h"

namespace game
{

PRAVIK_DEFINE_CLASS(AnalyticsPlatform, {.image = kGameImage, .name = "AnalyticsPlatform"});

using TavroEngine::Application;
using TavroEngine::SystemInfo;

void AnalyticsPlatform::Ctor()
{
    Random = pravik::New<System::Random>();
}

System::String* AnalyticsPlatform::PlatformName()
{
    // The name comes from the enum's run-time table and is spelled as declared there. A value the
    // table lacks falls through to its number: an unlisted 99 gives the text "99".
    auto value = static_cast<int64_t>(Application::get_platform());
    for (const pravik::EnumValue& named : pravik::ClassOf<TavroEngine::RuntimePlatform>()->decl.enumValues)
        if (named.value == value)
            return System::String::New(named.name);
    return System::String::New(std::to_string(value));
}

bool AnalyticsPlatform::IsInternetReachable()
{
    return Application::get_internetReachability() != TavroEngine::NetworkReachability::NotReachable;
}

bool AnalyticsPlatform::IsWebPlayer()
{
    return Application::get_isWebPlayer();
}

bool AnalyticsPlatform::IsAndroid()
{
    return static_cast<int32_t>(Application::get_platform()) == 11;
}

bool AnalyticsPlatform::IsIPhone()
{
    return static_cast<int32_t>(Application::get_platform()) == 8;
}

bool AnalyticsPlatform::IsEditor()
{
    return Application::get_isEditor();
}

int32_t AnalyticsPlatform::LevelCount()
{
    return Application::get_levelCount();
}

int32_t AnalyticsPlatform::ActiveSceneIndex()
{
    return Application::get_activeSceneIndex();
}

System::String* AnalyticsPlatform::ActiveSceneName()
{
    return Application::get_activeSceneName();
}

System::String* AnalyticsPlatform::PersistentDataPath()
{
    return Application::get_persistentDataPath();
}

System::String* AnalyticsPlatform::EngineVersion()
{
    return Application::get_tavroVersion();
}

int64_t AnalyticsPlatform::NewSessionId()
{
    uint8_t bytes[8];
    // Each draw supplies one byte, as a single 32-bit sample could not fill a 64-bit identifier.
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(Random->InternalSample() % 256);
    uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value); // little-endian, as the processor reads it
    // Clears the sign bit and keeps the other 63 bits: eight bytes of 0xFF become
    // 0x7FFFFFFFFFFFFFFF instead of -1.
    return static_cast<int64_t>(value & 0x7FFFFFFFFFFFFFFFull);
}

System::String* AnalyticsPlatform::DeviceModel()
{
    return SystemInfo::get_deviceModel();
}

System::String* AnalyticsPlatform::DeviceUniqueIdentifier()
{
    return SystemInfo::get_deviceUniqueIdentifier();
}

System::String* AnalyticsPlatform::OperatingSystem()
{
    return SystemInfo::get_operatingSystem();
}

System::String* AnalyticsPlatform::ProcessorType()
{
    return SystemInfo::get_processorType();
}

int32_t AnalyticsPlatform::SystemMemorySize()
{
    return SystemInfo::get_systemMemorySize();
}

WebResponse* AnalyticsPlatform::CreateWebRequest(System::String* url, pravik::Array<uint8_t>* body,
                                                 AnalyticsHeaders* headers)
{
    // The request is made here and wrapped at once, so the caller deals with a WebResponse and not
    // with the engine's type.
    return pravik::New<EngineWebResponse>(pravik::New<TavroEngine::WWW>(url, body, headers));
}

} // namespace game
