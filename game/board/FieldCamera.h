#pragma once
// FieldCamera: moves the stage's view over the board. It keeps the view
// inside bounds made from the level's size, pans by touch deltas, lets a pan
// glide on, moves smoothly to a point, brings the zoom back to 1, shakes the
// view and flashes the screen. Every movement ends in Pan, which clamps to
// the padded level at the current zoom and writes the view's position
// truncated to hundredths (so the pixel grid does not shimmer).
//
// Its routines run on real frame time, so slow motion and the pause do not
// slow the view; only the shake follows game time and stops with the game.
#include <cstdint>

#include "game/screens/DesignScreen.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class px2dBaseSprite;

class FieldCamera : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FieldCamera, TavroEngine::PravikBehaviour)
public:
    static constexpr float kViewWidth = kDesignViewWidth;
    static constexpr float kViewHeight = kDesignViewHeight;
    static constexpr float kCellWidth = 0.24f;
    static constexpr float kCellHeight = 0.24f;
    // Room around the board: five cells for the bounds, four and three
    // cells of padding for the pan range.
    static constexpr float kBoundsCells = 5.0f;
    static constexpr float kPadX = 0.96f;
    static constexpr float kPadY = 0.72f;
    // The extra room a pan gets while a menu is open over the board.
    static constexpr float kMenuAllowance = 0.96f;
    static constexpr float kMoveSeconds = 0.3f;
    static constexpr float kMoveDeadZone = 0.2f;
    static constexpr float kZoomedInZoom = 1.5f;
    static constexpr const char* kGlideRoutine = "Glide";
    static constexpr const char* kFlashRoutine = "Flash";
    static constexpr const char* kZoomInRoutine = "ZoomIn";

    void Ctor();

    // The level's size and its margins; the level start follows with
    // CenterView.
    void Setup(float width, float height, float top, float bottom, float left, float right);
    void Pan(float dx, float dy);
    void CenterView();
    void CenterBottom();
    void SetZoom(float z);
    float get_Zoom() { return zoom; }
    void set_Zoom(float value) { zoom = value; }
    bool get_IsZoomedIn() { return isZoomedIn; }
    bool get_IsMoving() { return isMoving; }
    // Whether the HUD's trap panel or build menu is open.
    static bool IsUiOpen();

    void FocusOn(float x, float y);
    // The same with the frame's real time step as the caller read it.
    void FocusOnStepped(float x, float y, float frameStep);
    void StartGlide(TavroEngine::Vector2 velocity);
    void StopGlide();
    void ToggleZoom();
    void ZoomOutToward(float x, float y);
    void ResetZoom();
    void Shake(float strength);
    void FlashRed();
    void FlashWhite();

    // Routines.
    pravik::Routine Glide(pravik::Object* boxedVelocity);
    pravik::Routine ZoomOut(float dx, float dy);
    pravik::Routine ZoomIn();
    pravik::Routine ShakeRoutine(float strength);
    // {colour, peak alpha}, boxed.
    pravik::Routine Flash(pravik::Array<pravik::Object*>* colourAndPeak);

    TavroEngine::Transform* view;
    TavroEngine::Vector2 boundsMin;
    TavroEngine::Vector2 boundsMax;
    TavroEngine::Vector2 levelSize;
    TavroEngine::Vector2 shakeOffset;
    TavroEngine::Vector2 appliedShake;
    TavroEngine::Vector3 position; // unrounded; z as read from the view
    px2dBaseSprite* vignette;      // may be null
    px2dBaseSprite* flashOverlay;  // may be null
    bool isZoomedIn;
    bool isMoving;
    TavroEngine::Vector2 edgeAllowance; // only x is used
    float glideDamping;
    float zoom;
    // The move to a point, stepped each Update.
    bool moveRunning;
    float moveElapsed;
    TavroEngine::Vector2 moveStart;
    TavroEngine::Vector2 moveEnd;
    void Update();
    void StepMove(float dt);

private:
    // StepMove and Pan with the frame's real time step known (NaN: not
    // read yet, the pan reads it if it needs it); the pan is defined in
    // FieldCamera.cpp and built into each movement there.
    void StepMoveOnFrame(float dt, float frameStep);
    inline void PanOnFrame(float dx, float dy, float frameStep);
    // The pan limits before the menu's allowance, worked out for the level
    // size and zoom whose bits are kept beside them. Native, not fields: a
    // copy of the camera starts without them and works them out afresh.
    struct PanLimits
    {
        bool known;
        uint32_t widthBits, heightBits, zoomBits;
        float minX, maxX, minY, maxY;
    };
    PanLimits panLimits;
    void WorkOutPanLimits();
    void StartFlash(TavroEngine::Color colour, float peak);
    void SetVignetteScale(float z);
};

} // namespace game
