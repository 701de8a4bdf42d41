#pragma once
// px2dCameraAnchor: pins its transform to a corner, edge or centre of a
// camera's visible area (or of the native screen), with an offset in native
// pixels, when it starts and every frame.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/camera/px2dCamera.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class px2dCameraAnchor final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dCameraAnchor, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    // A stored legacy anchor is converted first (rows counted from the top:
    // 0-2 and 6-8 swap places, 3-5 stay).
    int32_t GetAnchorPoint();
    void SetAnchorPoint(int32_t anchor) { anchorPoint = anchor; }
    TavroEngine::Vector2 GetOffsetPixels() { return offsetPixels; }
    void SetOffsetPixels(TavroEngine::Vector2 value) { offsetPixels = value; }
    bool GetUseNativeExtents() { return useNativeExtents; }
    void SetUseNativeExtents(bool value) { useNativeExtents = value; }
    TavroEngine::Camera* GetAnchorCamera();
    void SetAnchorCamera(TavroEngine::Camera* camera);
    px2dCamera* GetAnchorToolkitCamera();
    void PlaceNow();

    // Engine messages.
    void Start() { PlaceNow(); }
    void Update() { PlaceNow(); }

    int32_t legacyAnchor;
    int32_t anchorPoint;
    bool useNativeExtents;
    TavroEngine::Vector2 offsetPixels;
    TavroEngine::Component* legacyCamera;
    TavroEngine::Camera* anchorCamera;
    px2dCamera* toolkitCameraCache;
    TavroEngine::Camera* toolkitCameraCachedFor;
    TavroEngine::Transform* transformCache;
};

} // namespace game
