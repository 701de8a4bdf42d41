#pragma once
// px2dUICamera: marks the engine camera beside it as one the UI manager
// picks through, with the layers it picks and how: a 3-D physics ray or a
// 2-D physics point test (orthographic cameras only). Enabled, it registers
// with the manager; disabled, it leaves.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/LayerMask.h"
#include "managed/engine/rendering/Camera.h"

namespace game
{

enum class px2dUIPickMode : int32_t
{
    Ray3D = 0,
    Point2D = 1,
};
PRAVIK_ENUM(px2dUIPickMode);

class px2dUICamera final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUICamera, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    // raycastMask AND the engine camera's culling mask.
    TavroEngine::LayerMask EffectiveMask();
    TavroEngine::Camera* ViewCamera() { return GetComponent<TavroEngine::Camera>(); }
    px2dUIPickMode PickMode() { return pickMode; }
    void SetPickMode(px2dUIPickMode value) { pickMode = value; }
    void SetRaycastMask(TavroEngine::LayerMask value) { raycastMask = value; }
    TavroEngine::LayerMask GetRaycastMask() { return raycastMask; }

    // Engine messages.
    void OnEnable();
    void OnDisable();

    static constexpr const char* kNoCameraText = "px2dUICamera needs an engine camera on its game object";
    static constexpr const char* kPointNeedsOrthographicText =
        "px2dUICamera picks by 2-D point only through an orthographic camera";

    TavroEngine::LayerMask raycastMask;
    px2dUIPickMode pickMode;
};

} // namespace game
