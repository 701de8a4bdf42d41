#pragma once
// px2dCamera: beside an engine camera, makes 2-D content pixel-exact. It
// projects from a native (design) resolution, the render size and the first
// resolution override that matches the screen, or switches the camera to
// perspective. A camera may inherit its setup from another toolkit camera
// (the root of the chain governs scaling) and clip itself to a pixel
// rectangle of the inherited camera's screen.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/camera/px2dCameraSetup.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Vector4.h"
#include "managed/engine/rendering/Camera.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dCamera final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dCamera, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    px2dCameraSetup* GetSetup() { return setup; }
    px2dCamera* GetInheritFrom() { return inheritFrom; }
    void SetInheritFrom(px2dCamera* camera);
    px2dCamera* GetRootCamera();
    // The engine camera beside it; none is logged.
    TavroEngine::Camera* GetEngineCamera();
    TavroEngine::Camera* GetScreenCamera();
    TavroEngine::Vector2 GetRenderPixelSize();
    px2dResolutionOverride* FindActiveOverride();

    TavroEngine::Rect GetVisibleExtents() { return visibleExtents; }
    TavroEngine::Rect GetNativeExtents() { return nativeExtents; }
    TavroEngine::Vector2 GetTargetResolution() { return targetResolution; }
    TavroEngine::Vector2 GetNativeResolution()
    {
        return TavroEngine::Vector2(static_cast<float>(nativeWidth), static_cast<float>(nativeHeight));
    }
    TavroEngine::Vector2 GetExtentsOffset();
    TavroEngine::Vector2 GetExtentsMax();
    TavroEngine::Vector2 GetExtentsCorner() { return GetExtentsMax(); }
    TavroEngine::Vector2 GetExtentsSize();

    float GetZoom() { return zoomLevel; }
    void SetZoom(float value);
    float GetZoomScale();
    void SetZoomScale(float value);

    // World size of one native pixel at the distance.
    float PixelSizeAtDistance(float distance);
    static px2dCamera* FirstCameraSeeingLayer(int32_t layer);

    void ApplyProjection();
    void UpgradeCamera();
    TavroEngine::Matrix4x4 BuildOverrideProjection(px2dCamera* root, px2dResolutionOverride* active,
                                                   float width, float height, bool halfTexelAllowed);

    // The rules of the projection, apart from the camera they serve.
    static TavroEngine::Vector2 OverrideScale(px2dCamera* root, px2dResolutionOverride* active, float width,
                                              float height);
    static TavroEngine::Vector2 OverrideOffset(px2dCamera* root, px2dResolutionOverride* active, float scaleX,
                                               float scaleY, float width, float height);
    // 0.5 on engine platforms 2, 5 and 7 below shader level 40, else 0.
    static float HalfTexelOffset(int32_t platform, int32_t shaderLevel);
    // Degrees the projection turns about z: -90 and +90 on platform 21 in
    // orientations 3 and 4, else 0.
    static float OrientationTurn(int32_t platform, int32_t orientation);

    // Engine messages.
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnPreCull();

    static constexpr int32_t kCurrentCameraVersion = 1;

    int32_t cameraVersion;
    px2dCameraSetup* setup;
    pravik::Array<px2dResolutionOverride*>* overrides;
    px2dCamera* inheritFrom;
    int32_t nativeWidth;
    int32_t nativeHeight;
    TavroEngine::Camera* engineCamera;
    bool clipToViewport;
    TavroEngine::Vector4 viewportPixels;
    TavroEngine::Vector2 targetResolution;
    float zoomLevel;
    TavroEngine::Rect visibleExtents;
    TavroEngine::Rect nativeExtents;
    TavroEngine::Rect fullViewport;
    px2dCamera* rootCache;

    static px2dCamera* s_PrimaryCamera;
    static System::Collections::Generic::List<px2dCamera*>* s_AllCameras;

private:
    static System::Collections::Generic::List<px2dCamera*>* AllCameras();
    void Register();
};

} // namespace game
