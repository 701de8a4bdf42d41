#pragma once
// TouchInput: the player's fingers on the board during a stage. One finger
// drags the board (beyond 0.05 board units), two pinch-zoom it, a short tap
// on a tile goes to the HUD first (build menu, trap panel, selection), and a
// finger held still on a tile for 0.2 s fills a radial indicator for 0.3 s
// and then casts the equipped spell there (a firm press casts at once).
// Bound keys reset the view, pause and rebuild the saved layout. It keeps
// the pan momentum after a drag and springs an over-zoom back to 1. All of
// it counts unscaled time, so it works while the game is paused.
//
// Touches arrive in any order (an end without a beginning, five fingers,
// points off the screen): each frame reads the state afresh and a touch
// that did not begin on the board is never a tap.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Camera;
struct Touch;
} // namespace TavroEngine

namespace game
{

class FieldCamera;
class GameFlowManager;
class HoldIndicator;
class HudController;
class Tile;

class TouchInput : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TouchInput, TavroEngine::PravikBehaviour)
public:
    static constexpr float kHoldDelay = 0.2f;      // seconds
    static constexpr float kFillSeconds = 0.3f;    // seconds
    static constexpr float kDragThreshold = 0.05f; // board units
    static constexpr float kPinchGain = 1.5f;
    static constexpr float kZoomReach = 0.3f; // above the base zoom
    static constexpr float kSpringRate = 60.0f;
    static constexpr float kMomentumRate = 60.0f;
    static constexpr float kFirmPressure = 1.1f;
    static constexpr float kUiRayLength = 1000.0f;
    static constexpr int32_t kNoDebugSpawn = 30;
    static constexpr float kReadyFill = 0.94f;
    // Key bindings: view reset, the stage's pause (two keys), the HUD's
    // pause button, the layout rebuild.
    static constexpr int32_t kResetBinding = 13, kPauseBinding = 6, kPauseButtonBinding = 10,
                             kRebuildBinding = 11;
    static constexpr const char* kHoldRoutine = "HoldFill";

    void Ctor();

    void Update();
    void ProcessTouches();
    TavroEngine::Vector2 ScreenToBoard(TavroEngine::Vector3 point);
    bool IsOverUi(TavroEngine::Vector3 point);
    bool OnTouchBegan(TavroEngine::Vector3 point);
    void OnTap(TavroEngine::Vector3 point);
    void HoldOnTile(Tile* tile);
    void ShowHoldIndicator(Tile* tile);
    bool CancelHold();
    pravik::Routine HoldFill();
    bool CanCastSpellAt(Tile* tile);
    void ResetViewAndSelection();

    // The zoom the view is drawn at (the camera rig's).
    float get_Zoom() { return zoom; }

    TavroEngine::Component* boardRoot;
    TavroEngine::Camera* sceneCamera;
    GameFlowManager* flowManager;
    HudController* hud;
    FieldCamera* cameraRig;
    int32_t debugSpawnId;
    float holdTimer;
    bool holding;
    Tile* heldTile;
    HoldIndicator* holdIndicator;
    float zoomBase;
    float zoomMin;
    float zoomMax; // kept for the scene; the range is the base + 0.3
    float zoom;
    float zoomSpring;
    float panDamping;
    bool pinching;
    bool suppressTap;
    bool dragging;
    TavroEngine::Vector3 touchStart;
    TavroEngine::Vector3 lastDragPos;
    bool touchingField;
    TavroEngine::Vector3 panVelocity;
    float extraA; // kept for the scene
    float extraB; // kept for the scene
    int32_t previousTouchCount;
    bool previewDrag; // the touch carries the HUD's placement preview

private:
    // The touch as a drag of the HUD's placement preview: taken when it
    // begins on the board while a kind is placed, or when a finger that
    // pressed a bar card reaches the board; whether it was.
    bool DragPreview(const TavroEngine::Touch& touch);
    void ReadBoundKeys();
    // The view: panned opposite to the finger, by the camera rig inside its
    // bounds (without a rig, the scene camera moves freely).
    void PanView(float dx, float dy);
    bool IsRigBusy();
    float ViewZoom();
};

} // namespace game
