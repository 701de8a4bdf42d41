#include "game/toolkit2d/ui/px2dUIBaseItemControl.h"

namespace game
{

namespace
{
using TavroEngine::GameObject;
using TavroEngine::Object;

pravik::FieldInfo kControlFields[] = {
    PRAVIK_FIELD(px2dUIBaseItemControl, item, pravik::kFieldPublic),
};
pravik::MethodInfo kControlMethods[] = {
    PRAVIK_METHOD(px2dUIBaseItemControl, get_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUIBaseItemControl, set_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUIBaseItemControl, SetObjectActive, kStaticMethod),
    PRAVIK_METHOD(px2dUIBaseItemControl, SetObjectActiveIfPresent, kStaticMethod),
    PRAVIK_METHOD(px2dUIBaseItemControl, SendControlMessage, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dUIBaseItemControl, {.image = kGameImage,
                                            .name = "px2dUIBaseItemControl",
                                            .fields = kControlFields,
                                            .methods = kControlMethods});

GameObject* px2dUIBaseItemControl::get_MessageTarget()
{
    return Object::op_Implicit(item) ? item->messageTarget : nullptr;
}

void px2dUIBaseItemControl::set_MessageTarget(GameObject* value)
{
    if (Object::op_Implicit(item))
        item->messageTarget = value;
}

void px2dUIBaseItemControl::SetObjectActive(GameObject* gameObject, bool active)
{
    gameObject->SetActive(active);
}

void px2dUIBaseItemControl::SetObjectActiveIfPresent(GameObject* gameObject, bool active)
{
    if (Object::op_Implicit(gameObject))
        gameObject->SetActive(active);
}

void px2dUIBaseItemControl::SendControlMessage(System::String* name, pravik::Object* parameter)
{
    GameObject* target = get_MessageTarget();
    if (Object::op_Implicit(target) && !System::String::IsNullOrEmpty(name))
        target->SendMessage(name, parameter, TavroEngine::SendMessageOptions::RequireReceiver);
}

} // namespace game
