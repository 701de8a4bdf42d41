/*
 * Builds a transform's path by recursion: each call makes its own "/name" part and puts the
 * parent's path in front.
 */
#include "game/plugins/platform/TransformUtility.h"

#include "managed/engine/core/Transform.h"

namespace game
{

namespace
{
pravik::MethodInfo kTransformUtilityMethods[] = {
    PRAVIK_METHOD(TransformUtility, GetPath, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TransformUtility,
                    {.image = kGameImage, .name = "TransformUtility", .methods = kTransformUtilityMethods});

System::String* TransformUtility::GetPath(TavroEngine::Transform* transform)
{
    // The engine's own test is also false for a destroyed object whose pointer is not null.
    if (!TavroEngine::Object::op_Implicit(transform))
        return nullptr;
    System::String* own = System::String::Concat(System::String::New(kPartSeparator), transform->get_name());
    TavroEngine::Transform* parent = transform->get_parent();
    if (!TavroEngine::Object::op_Implicit(parent))
        return own;
    // For B under root A, own is "/B" and the parent call returns "/A", giving "/A/B".
    return System::String::Concat(GetPath(parent), own);
}

} // namespace game
