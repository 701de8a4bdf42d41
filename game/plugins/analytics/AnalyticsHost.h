#pragma once
// AnalyticsHost: the component on a hidden object that survives scene
// loads and hands the engine's application messages (pause, quit, scene
// loaded, a new touch or click) to the analytics session.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/analytics/AnalyticsPlatform.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

// What the host forwards, implemented by the session.
class IAnalyticsHostListener
{
public:
    virtual ~IAnalyticsHostListener() = default;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void UserInput() = 0;
    virtual void LevelLoaded(int32_t level) = 0;
};

class AnalyticsHost final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(AnalyticsHost, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kObjectName = "Analytics host";

    // `listener` is a managed object implementing IAnalyticsHostListener.
    static AnalyticsHost* Create(AnalyticsPlatform* platform, pravik::Object* listener);

    // Only a press that began this frame counts: a held button or a moving
    // or ended touch is the same input still.
    static bool IsNewInput(bool useMouse, bool mouseWentDown, int32_t touchCount, int32_t firstTouchPhase);

    void Update();
    void OnLevelWasLoaded(int32_t level);
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
    void OnDestroy();

    TavroEngine::GameObject* HostObject = nullptr;
    pravik::Object* Listener = nullptr;
    bool UseMouse = false;

private:
    IAnalyticsHostListener* Target();
};

} // namespace game
