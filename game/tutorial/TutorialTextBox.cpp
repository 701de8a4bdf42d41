/*
 * Builds a step's text box from its prefab in one pass: sound, clone, placement, text, then a
 * panel sized to that text. The short Create only supplies defaults to the long one, which does
 * all the work and returns the finished component to the caller. The tables at the end register
 * the class and its members with the runtime.
 */
#include "game/tutorial/TutorialTextBox.h"

#include "game/flow/GameGlobals.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/tutorial/TutorialController.h"
#include "game/types/GameUtil.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Bounds.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Vector3;
} // namespace

TutorialTextBox* TutorialTextBox::Create(String* text, TavroEngine::Transform* parent, float x, float y,
                                         float width)
{
    // The sound comes before the prefab is looked up, so it plays even when the prefab is missing
    // and the caller gets null.
    GameGlobals::PlaySfx(String::New(TutorialController::kSound));
    GameObject* prefab = GameUtil::LoadPrefab(kPrefabPath, "tutorial's text box");
    if (prefab == nullptr)
        return nullptr;
    GameObject* clone = Object::Instantiate<GameObject>(prefab);
    TavroEngine::Transform* placed = clone->get_transform();
    // The prefab's own depth is read while the clone has no parent. The local position is written
    // only after set_parent, so whatever reparenting does to it is overwritten.
    const float z = placed->get_localPosition().z;
    placed->set_parent(parent);
    placed->set_localPosition(Vector3(x, y, z));
    TutorialTextBox* made = pravik::NotNull(clone->GetComponent<TutorialTextBox>());
    // Neither label nor background is assigned in this method, so the clone must arrive with both
    // set.
    made->label->SetText(text);
    const TavroEngine::Bounds bounds = made->label->GetEstimatedMeshBoundsForString(text);
    // Text bounds are in world units and the panel takes layout units, 100 to one. A text 0.50
    // tall gives (0.50 + 0.24) * 100 = 74, while width is already in layout units and goes in
    // unscaled.
    const float height = (bounds.get_max().y - bounds.get_min().y + kMargin) * 100.0f;
    made->background->SetDimensions(TavroEngine::Vector2(width, height));
    return made;
}

TutorialTextBox* TutorialTextBox::Create(String* text, TavroEngine::Transform* parent, float y)
{
    return Create(text, parent, 0.0f, y, kDefaultWidth);
}

namespace
{
pravik::FieldInfo kTextBoxFields[] = {
    PRAVIK_FIELD(TutorialTextBox, background, pravik::kFieldPublic),
    PRAVIK_FIELD(TutorialTextBox, label, pravik::kFieldPublic),
};
// Both overloads are registered under one name, so each needs its cast: the bare address of Create
// would be ambiguous.
pravik::MethodInfo kTextBoxMethods[] = {
    PRAVIK_CTOR(TutorialTextBox, kPublicMethod),
    PRAVIK_METHOD_AS("Create",
                     static_cast<TutorialTextBox* (*)(String*, TavroEngine::Transform*, float, float, float)>(
                         &TutorialTextBox::Create),
                     kStaticMethod),
    PRAVIK_METHOD_AS(
        "Create",
        static_cast<TutorialTextBox* (*)(String*, TavroEngine::Transform*, float)>(&TutorialTextBox::Create),
        kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TutorialTextBox, {.image = kGameImage,
                                      .name = "TutorialTextBox",
                                      .fields = kTextBoxFields,
                                      .methods = kTextBoxMethods});

} // namespace game
