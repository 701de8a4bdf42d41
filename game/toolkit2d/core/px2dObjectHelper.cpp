/*
 * Wraps common engine object calls as static functions and keeps one shared label and flag for a
 * labelled block. The wrappers hold no state of their own; the block functions communicate through
 * the two statics.
 */
#include "game/toolkit2d/core/px2dObjectHelper.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Object;

pravik::FieldInfo kObjectHelperFields[] = {
    PRAVIK_STATIC_FIELD(px2dObjectHelper, s_BlockLabel, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dObjectHelper, s_BlockOpen, pravik::kFieldPrivate),
};
pravik::MethodInfo kObjectHelperMethods[] = {
    PRAVIK_METHOD(px2dObjectHelper, CreateGameObject, kStaticMethod),
    PRAVIK_METHOD(px2dObjectHelper, CreateDynamicMesh, kStaticMethod),
    PRAVIK_METHOD(px2dObjectHelper, SetParent, kStaticMethod),
    PRAVIK_METHOD(px2dObjectHelper, DestroyNow, kStaticMethod),
    PRAVIK_METHOD(px2dObjectHelper, SetActiveIfChanged, kStaticMethod),
    PRAVIK_METHOD(px2dObjectHelper, OpenLabelledBlock, kStaticMethod),
    PRAVIK_METHOD(px2dObjectHelper, CloseLabelledBlock, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dObjectHelper, {.image = kGameImage,
                                       .name = "px2dObjectHelper",
                                       .flags = kStaticClass,
                                       .fields = kObjectHelperFields,
                                       .methods = kObjectHelperMethods});
// No method table: the class's one function is a template, which has no single address to
// register.
PRAVIK_DEFINE_CLASS(px2dGameObjectTools,
                    {.image = kGameImage, .name = "px2dGameObjectTools", .flags = kStaticClass});

// Null at start; GetBlockLabel hands out the empty string in that case, so its callers need no
// null test.
String* px2dObjectHelper::s_BlockLabel = nullptr;
bool px2dObjectHelper::s_BlockOpen = false;

TavroEngine::GameObject* px2dObjectHelper::CreateGameObject(String* name)
{
    return pravik::New<TavroEngine::GameObject>(name);
}

TavroEngine::Mesh* px2dObjectHelper::CreateDynamicMesh()
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    mesh->MarkDynamic();
    return mesh;
}

void px2dObjectHelper::SetParent(TavroEngine::Transform* transform, TavroEngine::Transform* parent)
{
    // Only the transform is checked; a null parent is passed on to set_parent as it is.
    pravik::NotNull(transform)->set_parent(parent);
}

void px2dObjectHelper::DestroyNow(TavroEngine::Object* object)
{
    // A second call on the same object does nothing, as the test already fails for it.
    if (TavroEngine::Object::op_Implicit(object))
        TavroEngine::Object::DestroyImmediate(object);
}

void px2dObjectHelper::SetActiveIfChanged(TavroEngine::GameObject* gameObject, bool active)
{
    // This compares the object's own flag, not whether its parents are active. An object with its
    // flag on under an inactive parent, asked for true, gets no SetActive call. The null check
    // runs first, so the next line can use the pointer directly.
    if (pravik::NotNull(gameObject)->get_activeSelf() != active)
        gameObject->SetActive(active);
}

void px2dObjectHelper::OpenLabelledBlock(String* label)
{
    // Blocks do not nest: a second open replaces the first label, and closing does not bring it
    // back.
    s_BlockLabel = label;
    s_BlockOpen = true;
}

void px2dObjectHelper::CloseLabelledBlock()
{
    s_BlockLabel = String::Empty();
}

String* px2dObjectHelper::GetBlockLabel()
{
    return s_BlockLabel != nullptr ? s_BlockLabel : String::Empty();
}

} // namespace game
