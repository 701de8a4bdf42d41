#pragma once
// MapPanZoom: looks around the stage map with one finger (a drag that glides
// on) and two (a pinch). It scales the map's root uniformly by the zoom and
// moves it in its own x/y plane, never so far that the map stops covering
// the view; a pinch may go past the largest zoom by a margin and springs
// back. The view is kept in statics, so that coming back to the map in the
// same run shows it as it was left. Everything counts unscaled time.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class StageSelectScreen;

class MapPanZoom : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(MapPanZoom, TavroEngine::PravikBehaviour)
public:
    using Vector3 = TavroEngine::Vector3;

    // The map's own colliders carry it in their names; they do not block.
    static constexpr const char* kMapMarker = "MapArea";
    static constexpr const char* kMoveRoutine = "MoveRoutine";
    static constexpr const char* kZoomRoutine = "ZoomRoutine";
    static constexpr int32_t kBlockingLayers = 0x400020; // layers 5 and 22
    static constexpr float kBlockRayLength = 20.0f;
    static constexpr float kDragThreshold = 0.03f;
    static constexpr float kZoomMargin = 0.3f;
    static constexpr float kAnimationTime = 1.0f;

    void Ctor();

    void Start();
    void Update();

    // Raises the smallest zoom on a screen that is not 16:9 (Start does it
    // for the device's screen).
    void FitToScreen(int32_t width, int32_t height);
    // The pan range at a zoom: x within +-W/2, y within +-H/2.
    float RangeWidth(float z);
    float RangeHeight(float z);

    bool IsBusy() { return moved || pinching; }
    float get_Zoom() { return zoom; }
    void MoveTo(float x, float y);
    void ZoomTo(float target);
    void StopMotion();
    static bool IsTouchBlocked(Vector3 screenPoint);

    pravik::Routine MoveRoutine(TavroEngine::Vector2 target);
    pravik::Routine ZoomRoutine(float target);

    StageSelectScreen* stageScreen;
    float maxZoom;
    float minZoom;
    float labelZoom;
    TavroEngine::Transform* mapRoot;
    float zoom;
    float zoomSpringDamping;
    Vector3 touchStart;
    Vector3 touchLast;
    float viewWidth;
    float viewHeight;
    float mapWidth;
    float mapHeight;
    float dragStep; // kept with the scene's data; nothing here reads it
    float inertiaDamping;
    bool touchDown;
    Vector3 velocity;
    float widthZoomBase;
    float heightZoomBase;
    bool moved;
    bool dragActive;
    bool pinching;
    bool animating;

    static float savedZoom;
    static Vector3 savedPosition;
    static void StaticCtor();

private:
    void HandleTouches();
    Vector3 ClampToRange(Vector3 position);
    void ClearMotion();
};

} // namespace game
