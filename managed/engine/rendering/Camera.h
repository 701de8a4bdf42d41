#pragma once
// TavroEngine.Camera: the managed face of the engine's camera. Its state is
// native; the class itself holds only the three render callbacks, plain
// static fields that game code combines delegates into, and which the engine
// fires by name around each camera's culling and rendering.
#include "managed/engine/core/Component.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/physics/QueryTriggerInteraction.h"
#include "platform/pravik/Delegate.h"

namespace TavroEngine
{

class RenderTexture;

// The numbers cross to the engine camera unchanged.
enum class TransparencySortMode : int32_t
{
    Default = 0,
    Perspective = 1,
    Orthographic = 2,
};
PRAVIK_ENUM(TransparencySortMode);

enum class DepthTextureMode : int32_t
{
    None = 0,
    Depth = 1,
    DepthNormals = 2,
};
PRAVIK_ENUM(DepthTextureMode);

enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};
PRAVIK_ENUM(CameraClearFlags);

class Camera : public Behaviour
{
    PRAVIK_OBJECT(Camera, Behaviour)
public:
    class CameraEventHandler : public pravik::DelegateOf<void(Camera*)>
    {
        PRAVIK_OBJECT(CameraEventHandler, pravik::DelegateOf<void(Camera*)>)
    };

    float get_fieldOfView();
    void set_fieldOfView(float value);
    float get_nearClipPlane();
    float get_farClipPlane();
    float get_orthographicSize();
    void set_orthographicSize(float value);
    bool get_orthographic();
    void set_orthographic(bool value);
    void set_transparencySortMode(TransparencySortMode value);
    float get_depth();
    float get_aspect();
    int32_t get_cullingMask();
    void set_cullingMask(int32_t value);
    int32_t get_eventMask();
    Rect get_rect();
    void set_rect(Rect value);
    Rect get_pixelRect();
    RenderTexture* get_targetTexture();
    int32_t get_pixelWidth();
    int32_t get_pixelHeight();
    Matrix4x4 get_projectionMatrix();
    void set_projectionMatrix(Matrix4x4 value);
    void ResetProjectionMatrix();
    CameraClearFlags get_clearFlags();
    Vector3 ScreenToWorldPoint(Vector3 position);
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector3 position);

    // The enabled camera of the first game object tagged "MainCamera", or null.
    static Camera* get_main();
    static int32_t get_allCamerasCount();
    // Screen cameras by depth, then texture cameras; the entries past them
    // become null. A short array raises ArgumentException.
    static int32_t GetAllCameras(pravik::Array<Camera*>* cameras);
    DepthTextureMode get_depthTextureMode();
    void set_depthTextureMode(DepthTextureMode value);

    // The game object of the collider hit first, or null; the engine casts
    // against the camera's culling and event masks (not `layerMask`).
    GameObject* RaycastTry(Ray ray, float distance, int32_t layerMask);
    GameObject* RaycastTry2D(Ray ray, float distance, int32_t layerMask);

    // Engine entry points. Each reads its own field and invokes it when set;
    // an exception of a callback goes back to the engine.
    static void FireOnPreCull(Camera* cam);
    static void FireOnPreRender(Camera* cam);
    static void FireOnPostRender(Camera* cam);

    static void INTERNAL_CALL_ResetProjectionMatrix(Camera* self);
    static void INTERNAL_CALL_ScreenToWorldPoint(Camera* self, Vector3& position, Vector3& result);
    static void INTERNAL_CALL_ScreenToViewportPoint(Camera* self, Vector3& position, Vector3& result);
    static void INTERNAL_CALL_ScreenPointToRay(Camera* self, Vector3& position, Ray& result);
    static GameObject* INTERNAL_CALL_RaycastTry(Camera* self, Ray& ray, float distance, int32_t layerMask,
                                                QueryTriggerInteraction queryTriggerInteraction);
    static GameObject* INTERNAL_CALL_RaycastTry2D(Camera* self, Ray& ray, float distance, int32_t layerMask);

    static CameraEventHandler* onPreCull;
    static CameraEventHandler* onPreRender;
    static CameraEventHandler* onPostRender;
};

} // namespace TavroEngine
