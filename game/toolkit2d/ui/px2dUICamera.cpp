#include "game/toolkit2d/ui/px2dUICamera.h"

#include "game/toolkit2d/ui/px2dUIManager.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
using TavroEngine::Camera;
using TavroEngine::Debug;
using TavroEngine::Object;

const pravik::EnumValue kPickModeNames[] = {{"Ray3D", 0}, {"Point2D", 1}};
pravik::FieldInfo kUICameraFields[] = {
    PRAVIK_FIELD(px2dUICamera, raycastMask, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUICamera, pickMode, pravik::kFieldPublic),
};
pravik::MethodInfo kUICameraMethods[] = {
    PRAVIK_CTOR(px2dUICamera, kPublicMethod),
    PRAVIK_METHOD(px2dUICamera, EffectiveMask, kPublicMethod),
    PRAVIK_METHOD(px2dUICamera, ViewCamera, kPublicMethod),
    PRAVIK_METHOD(px2dUICamera, PickMode, kPublicMethod),
    PRAVIK_METHOD(px2dUICamera, SetRaycastMask, kPublicMethod),
    PRAVIK_METHOD(px2dUICamera, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUICamera, OnDisable, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(px2dUIPickMode, {.image = kGameImage,
                                    .name = "px2dUIPickMode",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kPickModeNames});
PRAVIK_DEFINE_CLASS(px2dUICamera, {.image = kGameImage,
                                   .name = "px2dUICamera",
                                   .fields = kUICameraFields,
                                   .methods = kUICameraMethods});

void px2dUICamera::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    raycastMask = TavroEngine::LayerMask{-1};
    pickMode = px2dUIPickMode::Ray3D;
}

TavroEngine::LayerMask px2dUICamera::EffectiveMask()
{
    return TavroEngine::LayerMask{raycastMask.m_Mask & ViewCamera()->get_cullingMask()};
}

void px2dUICamera::OnEnable()
{
    Camera* camera = ViewCamera();
    if (!Object::op_Implicit(camera))
    {
        Debug::LogError(System::String::New(kNoCameraText));
        set_enabled(false);
    }
    else if (pickMode == px2dUIPickMode::Point2D && !camera->get_orthographic())
    {
        Debug::LogError(System::String::New(kPointNeedsOrthographicText));
        set_enabled(false);
    }
    else
        px2dUIManager::AddCamera(this);
}

void px2dUICamera::OnDisable()
{
    px2dUIManager::RemoveCamera(this);
}

} // namespace game
