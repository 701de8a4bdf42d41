/*
 * Keeps a list of child transforms lined up with the named attach points of a sprite's current
 * record. RefreshPoints does the work, called from Start or by the sprite through the switched
 * handler: it matches points to transforms by name, creates children for names it lacks and can
 * deactivate those the record does not use. Place applies the sprite's scale to each one. OnEnable
 * and OnDisable add and remove the handler.
 */
#include "game/toolkit2d/sprites/px2dSpriteAttachPoint.h"

#include <algorithm>

#include "managed/engine/core/GameObject.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;
using TavroEngine::Object;
using TavroEngine::Transform;
using TavroEngine::Vector3;

pravik::FieldInfo kSpriteAttachPointFields[] = {
    PRAVIK_FIELD(px2dSpriteAttachPoint, sprite, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dSpriteAttachPoint, pointTransforms, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dSpriteAttachPoint, hideUnusedPoints, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dSpriteAttachPoint, nameCache, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dSpriteAttachPoint, switchedHandler, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_STATIC_FIELD(px2dSpriteAttachPoint, usedMarks, pravik::kFieldPrivate),
};
pravik::MethodInfo kSpriteAttachPointMethods[] = {
    PRAVIK_CTOR(px2dSpriteAttachPoint, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAttachPoint, RefreshPoints, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAttachPoint, CachedName, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAttachPoint, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dSpriteAttachPoint, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dSpriteAttachPoint, OnDisable, kPrivateMethod),
};

} // namespace

PRAVIK_DEFINE_CLASS(px2dSpriteAttachPoint, {.image = kGameImage,
                                            .name = "px2dSpriteAttachPoint",
                                            .fields = kSpriteAttachPointFields,
                                            .methods = kSpriteAttachPointMethods});

// Scratch marks, one for each slot of pointTransforms, shared by all instances so that a refresh
// seldom allocates. It is only ever replaced by a longer array.
pravik::Array<bool>* px2dSpriteAttachPoint::usedMarks = nullptr;

void px2dSpriteAttachPoint::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    pointTransforms = pravik::New<List<Transform*>>();
    nameCache = pravik::New<Dictionary<Object*, String*>>();
    if (usedMarks == nullptr)
        usedMarks = pravik::Array<bool>::New(32);
}

// The name is read from the object once and then served from the dictionary, so a refresh does not
// fetch every name again. An object renamed after its first lookup is still matched by its old
// name.
String* px2dSpriteAttachPoint::CachedName(Object* object)
{
    String* name = nullptr;
    if (nameCache->TryGetValue(object, &name))
        return name;
    name = object->get_name();
    nameCache->Add(object, name);
    return name;
}

void px2dSpriteAttachPoint::Place(px2dAttachPointRecord* point, Transform* transform)
{
    Vector3 scale = sprite->spriteScale;
    // Points are stored for an unscaled sprite, so the position is scaled along with the picture.
    transform->set_localPosition(Vector3::Scale(point->position, scale));
    transform->set_localScale(scale);
    // A flip along one axis mirrors the picture and reverses the sense of rotation; flips along
    // both cancel out. An angle of 30 becomes -30 at scale (-1, 1) and stays 30 at (-1, -1).
    transform->set_localEulerAngles(
        Vector3(0, 0, point->angle * TavroEngine::Mathf::Sign(scale.x) * TavroEngine::Mathf::Sign(scale.y)));
}

void px2dSpriteAttachPoint::RefreshPoints(px2dBaseSprite* switched)
{
    sprite = switched;
    px2dSpriteRecord* record = switched->GetCurrentRecord();
    pravik::Array<px2dAttachPointRecord*>* points = record->attachPointList;
    int32_t pointCount = points != nullptr ? int32_t(points->Length()) : 0;
    int32_t needed = std::max(pointCount, pointTransforms->get_Count());
    // Nothing is marked yet in this call, so the old contents need not be copied.
    if (int32_t(usedMarks->Length()) < needed)
        usedMarks = pravik::Array<bool>::New(needed);
    for (int32_t p = 0; p < pointCount; ++p)
    {
        px2dAttachPointRecord* point = points->Data()[p];
        bool matched = false;
        // The loop does not stop at the first match: every transform bearing the point's name is
        // placed and marked.
        for (int32_t j = 0; j < pointTransforms->get_Count(); ++j)
        {
            Transform* transform = pointTransforms->get_Item(j);
            // Dead entries are skipped but stay in the list, so that slots and marks keep the same
            // index.
            if (!Object::op_Implicit(transform) || !String::Equals(CachedName(transform), point->name))
                continue;
            (*usedMarks)[j] = true;
            Place(point, transform);
            matched = true;
        }
        if (matched)
            continue;
        auto* child = pravik::New<TavroEngine::GameObject>(point->name);
        Transform* transform = child->get_transform();
        // Place writes local values, so the parent has to be set before it.
        transform->set_parent(get_transform());
        Place(point, transform);
        int32_t slot = pointTransforms->get_Count();
        // The size taken above does not allow for children added on the way. With 30 transforms,
        // 32 marks and three new names, the third child lands in slot 32 and the array grows to
        // 33. The marks set so far in this call are copied, or their transforms would count as
        // unused.
        if (int32_t(usedMarks->Length()) <= slot)
        {
            pravik::Array<bool>* grown = pravik::Array<bool>::New(slot + 1);
            std::copy(usedMarks->begin(), usedMarks->end(), grown->begin());
            usedMarks = grown;
        }
        (*usedMarks)[slot] = true;
        pointTransforms->Add(transform);
    }
    // Without hiding, transforms the record has no point for stay where they were last placed.
    if (!hideUnusedPoints)
        return;
    for (int32_t j = 0; j < pointTransforms->get_Count(); ++j)
    {
        Transform* transform = pointTransforms->get_Item(j);
        if (Object::op_Implicit(transform))
        {
            TavroEngine::GameObject* holder = transform->get_gameObject();
            bool used = (*usedMarks)[j];
            // SetActive is called only on a real change, which spares the objects needless
            // activation work.
            if (used != holder->get_activeSelf())
                holder->SetActive(used);
        }
        (*usedMarks)[j] = false;
    }
}

void px2dSpriteAttachPoint::Start()
{
    if (sprite == nullptr)
    {
        // Looks on the same game object only when no sprite is set, and places the points for the
        // record it shows now.
        sprite = GetComponent<px2dBaseSprite>();
        if (sprite != nullptr)
            RefreshPoints(sprite);
    }
}

void px2dSpriteAttachPoint::OnEnable()
{
    if (sprite == nullptr)
        return;
    // The delegate is made on first use and kept, so that OnDisable removes the same one that was
    // added and later enables allocate nothing.
    if (switchedHandler == nullptr)
        switchedHandler =
            pravik::NewDelegate<px2dSpriteSwitchedHandler, &px2dSpriteAttachPoint::RefreshPoints>(this);
    sprite->AddSpriteSwitchedHandler(switchedHandler);
}

void px2dSpriteAttachPoint::OnDisable()
{
    if (sprite != nullptr && switchedHandler != nullptr)
        sprite->RemoveSpriteSwitchedHandler(switchedHandler);
}

} // namespace game
