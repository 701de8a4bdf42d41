#pragma once
// StageMapPanel: the sliding panel of the stage map that holds the stage
// nodes; the map opens it, a UI message closes it, and the nodes reach the
// map through it. Requests while it slides are ignored, never queued.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class StageInfo;
class StageSelectScreen;

class StageMapPanel final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(StageMapPanel, TavroEngine::PravikBehaviour)
public:
    static constexpr float kOpenPitch = 1.8f;
    static constexpr float kClosePitch = 1.0f;
    static constexpr const char* kOpenSound = "window_open";
    static constexpr const char* kCloseSound = "window_close";
    static constexpr const char* kSlideSound = "whoosh";
    static constexpr const char* kSlideInRoutine = "SlideIn";
    static constexpr const char* kSlideOutRoutine = "SlideOut";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    void Show();
    void Hide();
    void MarkOpened() { opened = true; }
    void SelectStage(StageInfo* stage);
    bool IsBusy() { return busy; }

    pravik::Routine SlideIn();
    pravik::Routine SlideOut();

    TavroEngine::Transform* panelTransform;
    TavroEngine::GameObject* backdrop; // may be null
    StageSelectScreen* stageMap;
    bool opened;
    bool busy;

private:
    pravik::Routine Slide(float firstDrop, float firstSeconds, float secondDrop, float secondSeconds);
};

} // namespace game
