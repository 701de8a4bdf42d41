#pragma once
// AnalyticsPlatform: every fact the analytics client reads about the
// application, the device and the engine, its session identifiers and its
// web requests, in one object, so that the client's logic never calls the
// engine's static interfaces itself (a test derives a platform of its own).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/analytics/AnalyticsWeb.h"
#include "platform/pravik/Random.h"

namespace game
{

class AnalyticsPlatform : public pravik::Object, public IAnalyticsWebFactory
{
    PRAVIK_OBJECT(AnalyticsPlatform, pravik::Object)
public:
    void Ctor();

    // Application identity.
    virtual System::String* AppVersion() { return nullptr; }
    virtual System::String* BundleIdentifier() { return nullptr; }

    // Environment.
    virtual System::String* PlatformName();
    virtual bool IsInternetReachable();
    virtual bool IsWebPlayer();
    virtual bool IsAndroid();
    virtual bool IsIPhone();
    // No such platform here; callers treat it as a web player.
    virtual bool IsAlternateWebPlatform() { return false; }
    virtual bool IsEditor();
    virtual int32_t LevelCount();
    virtual int32_t ActiveSceneIndex();
    virtual System::String* ActiveSceneName();
    virtual System::String* PersistentDataPath();
    System::String* PlatformTag() { return PlatformName(); }
    virtual System::String* EngineVersion();

    // A new random session identifier, never negative.
    virtual int64_t NewSessionId();

    // Device facts.
    virtual System::String* DeviceModel();
    virtual System::String* DeviceUniqueIdentifier();
    virtual System::String* OperatingSystem();
    virtual System::String* ProcessorType();
    virtual int32_t SystemMemorySize();

    // Web requests: the engine's.
    WebResponse* CreateWebRequest(System::String* url, pravik::Array<uint8_t>* body,
                                  AnalyticsHeaders* headers) override;

    System::Random* Random = nullptr;
};

} // namespace game
