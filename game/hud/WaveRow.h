#pragma once
// WaveRow: one row of the HUD's wave list: the wave's number (or nothing
// for a wave not yet revealed), a tap that opens the wave's tooltip, a pulse
// when the player taps a route entrance or exit the wave uses, a fade when
// the wave starts and a burst of sparkles when the player calls it early.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/HashSet.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class HudController;
class WaveInfo;
class px2dBaseSprite;
class px2dTextMesh;

class WaveRow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(WaveRow, TavroEngine::PravikBehaviour)
public:
    static constexpr float kRowStep = 0.4f;
    static constexpr float kRowX = -0.09f;
    static constexpr float kRowZ = -0.01f;
    static constexpr const char* kPulseRoutine = "Pulse";
    static constexpr const char* kFadeOverlayRoutine = "FadeOverlay";
    static constexpr const char* kRemovalSound = "wave_row_burst";
    static constexpr const char* kBurstEffect = "fx_wave_burst";
    static constexpr int32_t kSparkleSprite = 212; // the decorator's sparkle
    static constexpr int32_t kSparkles = 16;

    void Ctor();

    void Setup(int32_t index, WaveInfo* shown, TavroEngine::Transform* parent);
    void SetupHidden(int32_t index, WaveInfo* shown, TavroEngine::Transform* parent);
    void SetHud(HudController* owner) { hud = owner; }
    HudController* GetHud() { return hud; }
    void SetScroll(float offset);
    void OnClicked();
    void Finish(bool calledEarly);
    void PulseIfEntrance(int32_t point);
    void PulseIfExit(int32_t point);

    // Routines.
    pravik::Routine Pulse();
    pravik::Routine FadeOverlay();

    TavroEngine::GameObject* hiddenMark;
    px2dBaseSprite* background;
    px2dBaseSprite* overlay;
    TavroEngine::Transform* row;
    px2dTextMesh* label;
    pravik::Array<TavroEngine::Component*>* icons; // may be null
    float baseY;
    int32_t waveNumber;
    WaveInfo* wave;
    int32_t tooltipTicket;
    float timeLength; // seconds on the HUD's timeline (set by the HUD)
    bool passed;
    System::Collections::Generic::HashSet<int32_t>* entrances;
    System::Collections::Generic::HashSet<int32_t>* exits;
    bool hidden;
    HudController* hud;

private:
    void SetUp(int32_t index, WaveInfo* shown, TavroEngine::Transform* parent, bool hide);
    void PulseIfIn(System::Collections::Generic::HashSet<int32_t>* points, int32_t point);
};

} // namespace game
