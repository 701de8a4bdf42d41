#include "managed/engine/core/SendMouseEvents.h"

#include <limits>

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/GUILayer.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/RenderTexture.h"

namespace TavroEngine
{

bool SendMouseEvents::mouseUsed;
pravik::Array<SendMouseEvents::HitInfo>* SendMouseEvents::lastHit;
pravik::Array<SendMouseEvents::HitInfo>* SendMouseEvents::mouseDownHit;
pravik::Array<SendMouseEvents::HitInfo>* SendMouseEvents::currentHit;
pravik::Array<Camera*>* SendMouseEvents::cameras;
pravik::Array<System::String*>* SendMouseEvents::messageNames;

namespace
{
enum Message
{
    kPressed,
    kDragged,
    kClicked,
    kReleased,
    kEntered,
    kHovering,
    kExited,
    kMessageCount,
};
constexpr const char* kMessageNames[kMessageCount] = {
    "OnMousePressed", "OnMouseDragged",  "OnMouseClicked", "OnMouseReleased",
    "OnMouseEntered", "OnMouseHovering", "OnMouseExited",
};

using HitInfo = SendMouseEvents::HitInfo;

pravik::FieldInfo kHitInfoFields[] = {
    PRAVIK_FIELD(HitInfo, target, pravik::kFieldPublic),
    PRAVIK_FIELD(HitInfo, camera, pravik::kFieldPublic),
};
pravik::MethodInfo kHitInfoMethods[] = {
    PRAVIK_METHOD(HitInfo, SendMessage, kPublicMethod),
    PRAVIK_METHOD(HitInfo, op_Implicit, kStaticOperator),
    PRAVIK_METHOD(HitInfo, Compare, kStaticMethod),
};
pravik::FieldInfo kSendMouseEventsFields[] = {
    PRAVIK_STATIC_FIELD(SendMouseEvents, mouseUsed, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(SendMouseEvents, lastHit, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(SendMouseEvents, mouseDownHit, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(SendMouseEvents, currentHit, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(SendMouseEvents, cameras, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(SendMouseEvents, messageNames, pravik::kFieldPrivate),
};
pravik::MethodInfo kSendMouseEventsMethods[] = {
    PRAVIK_METHOD(SendMouseEvents, SetMouseMoved, kPrivateStatic),
    PRAVIK_METHOD(SendMouseEvents, DoSendMouseEvents, kPrivateStatic),
    PRAVIK_METHOD(SendMouseEvents, SendHitEvents, kPrivateStatic),
};

void Send(HitInfo hit, Message message)
{
    hit.SendMessage(SendMouseEvents::messageNames->Data()[message]);
}
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(SendMouseEvents::HitInfo,
                         {.image = kEngineImage,
                          .nameSpace = "",
                          .name = "HitInfo",
                          .declaringType = &pravik::ClassOf<SendMouseEvents>,
                          .flags = pravik::kTypeNestedPrivate | pravik::kTypeSequentialLayout,
                          .fields = kHitInfoFields,
                          .methods = kHitInfoMethods});
PRAVIK_DEFINE_CLASS(SendMouseEvents, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "SendMouseEvents",
                                      .flags = pravik::kTypeSealed,
                                      .fields = kSendMouseEventsFields,
                                      .methods = kSendMouseEventsMethods,
                                      .staticConstructor = &SendMouseEvents::StaticConstructor});

void SendMouseEvents::HitInfo::SendMessage(System::String* name) const
{
    pravik::NotNull(target)->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

bool SendMouseEvents::HitInfo::op_Implicit(HitInfo exists)
{
    return TavroEngine::Object::op_Inequality(exists.target, nullptr) &&
           TavroEngine::Object::op_Inequality(exists.camera, nullptr);
}

bool SendMouseEvents::HitInfo::Compare(HitInfo lhs, HitInfo rhs)
{
    return TavroEngine::Object::op_Equality(lhs.target, rhs.target) &&
           TavroEngine::Object::op_Equality(lhs.camera, rhs.camera);
}

void SendMouseEvents::StaticConstructor()
{
    mouseUsed = false;
    lastHit = pravik::Array<HitInfo>::New(3);
    mouseDownHit = pravik::Array<HitInfo>::New(3);
    currentHit = pravik::Array<HitInfo>::New(3);
    cameras = nullptr;
    messageNames = pravik::Array<System::String*>::New(kMessageCount);
    for (int i = 0; i < kMessageCount; ++i)
        messageNames->Data()[i] = System::String::New(kMessageNames[i]);
}

void SendMouseEvents::SetMouseMoved()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<SendMouseEvents>());
    mouseUsed = true;
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<SendMouseEvents>());
    Vector3 mousePosition = Input::get_mousePosition();
    int32_t count = Camera::get_allCamerasCount();
    if (cameras == nullptr || int32_t(cameras->Length()) != count)
        cameras = pravik::Array<Camera*>::New(uint32_t(count));
    Camera::GetAllCameras(cameras);

    HitInfo* current = currentHit->Data();
    for (int32_t i = 0; i < 3; ++i)
        current[i] = HitInfo{};

    if (!mouseUsed)
    {
        for (uint32_t c = 0; c < cameras->Length(); ++c)
        {
            Camera* camera = cameras->Data()[c];
            if (camera == nullptr)
                continue;
            if (skipRTCameras != 0 &&
                TavroEngine::Object::op_Inequality(camera->get_targetTexture(), nullptr))
                continue;
            if (!camera->get_pixelRect().Contains(Vector2(mousePosition.x, mousePosition.y)))
                continue;

            GUILayer* layer = camera->get_gameObject()->GetComponent<GUILayer>();
            if (TavroEngine::Object::op_Implicit(layer))
            {
                GUIElement* element = layer->HitTest(mousePosition);
                if (TavroEngine::Object::op_Implicit(element))
                    current[kGUILayerHit] = HitInfo{element->get_gameObject(), camera};
                else
                    current[kGUILayerHit] = HitInfo{};
            }

            int32_t eventMask = camera->get_eventMask();
            if (eventMask == 0)
                continue;

            Ray ray = camera->ScreenPointToRay(mousePosition);
            float z = ray.get_direction().z;
            float distance = Mathf::NearlyEqual(0.0f, z)
                                 ? std::numeric_limits<float>::infinity()
                                 : Mathf::Abs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / z);
            int32_t mask = camera->get_cullingMask() & eventMask;
            // Without a hit, a camera that draws its own background hides
            // what earlier cameras found; one that draws over them does not.
            CameraClearFlags clearFlags = camera->get_clearFlags();
            bool clears = clearFlags == CameraClearFlags(1) || clearFlags == CameraClearFlags(2);

            GameObject* hit3D = camera->RaycastTry(ray, distance, mask);
            if (TavroEngine::Object::op_Implicit(hit3D))
                current[kRaycast3DHit] = HitInfo{hit3D, camera};
            else if (clears)
                current[kRaycast3DHit] = HitInfo{};

            GameObject* hit2D = camera->RaycastTry2D(ray, distance, mask);
            if (TavroEngine::Object::op_Implicit(hit2D))
                current[kRaycast2DHit] = HitInfo{hit2D, camera};
            else if (clears)
                current[kRaycast2DHit] = HitInfo{};
        }
    }

    for (int32_t i = 0; i < 3; ++i)
        SendHitEvents(i, current[i]);
    mouseUsed = false;
}

void SendMouseEvents::SendHitEvents(int32_t i, HitInfo hit)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<SendMouseEvents>());
    bool down = Input::GetMouseButtonDown(0);
    bool held = Input::GetMouseButton(0);
    HitInfo& pressed = mouseDownHit->Data()[i];
    if (down)
    {
        if (HitInfo::op_Implicit(hit))
        {
            pressed = hit;
            Send(pressed, kPressed);
        }
    }
    else if (!held)
    {
        if (HitInfo::op_Implicit(pressed))
        {
            if (HitInfo::Compare(hit, pressed))
                Send(pressed, kClicked);
            Send(pressed, kReleased);
            pressed = HitInfo{};
        }
    }
    else if (HitInfo::op_Implicit(pressed))
    {
        Send(pressed, kDragged);
    }

    HitInfo& last = lastHit->Data()[i];
    if (HitInfo::Compare(hit, last))
    {
        if (HitInfo::op_Implicit(hit))
            Send(hit, kHovering);
    }
    else
    {
        if (HitInfo::op_Implicit(last))
            Send(last, kExited);
        if (HitInfo::op_Implicit(hit))
        {
            Send(hit, kEntered);
            Send(hit, kHovering);
        }
    }
    last = hit;
}

} // namespace TavroEngine
