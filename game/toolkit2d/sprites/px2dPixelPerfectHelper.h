#pragma once
// px2dPixelPerfectHelper: a scene-wide behaviour that keeps the linear rule
// making sprites pixel-exact under a plain engine camera: a constant scale
// for an orthographic camera, a scale growing with depth for a perspective
// one (scaleSlope x z + scaleOffset).
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/rendering/Camera.h"

namespace game
{

class px2dPixelPerfectHelper : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dPixelPerfectHelper, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    // The stored instance, else the first one in the scene (set up when
    // found), else null.
    static px2dPixelPerfectHelper* GetInstance();
    virtual void Setup();
    bool IsOrthographic();
    static float ScaleForPerspective(float fieldOfView, float distance);

    // Engine messages.
    void Awake();
    void Start() {}

    TavroEngine::Camera* scaleCamera;
    int32_t designHeight;
    float designOrthoSize;
    float screenHeight;
    float scaleSlope;
    float scaleOffset;

    static px2dPixelPerfectHelper* s_SharedInstance;
};

} // namespace game
