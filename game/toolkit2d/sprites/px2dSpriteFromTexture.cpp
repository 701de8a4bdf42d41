/*
 * Builds a one-record sprite collection from a single texture at run time and points the object's
 * sprite at it. Awake passes the stored texture, settings and anchor to Create, which clears the
 * previous result, makes a holder object, has the collection builder fill it and then switches the
 * sprite to record 0. The generatedCollection field ties the methods together: Create sets it,
 * while ForceCleanup destroys what it refers to and empties it. Rebuild repeats the process from
 * the stored values, and OnDestroy ends it.
 */
#include "game/toolkit2d/sprites/px2dSpriteFromTexture.h"

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteMeshBuilder.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Quaternion.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Object;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// The last two fields are run-time results and marked as not serialized, so they are not saved
// with the object; Awake makes the collection again from the three public ones.
pravik::FieldInfo kSpriteFromTextureFields[] = {
    PRAVIK_FIELD(px2dSpriteFromTexture, sourceTexture, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dSpriteFromTexture, scaleSettings, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dSpriteFromTexture, anchor, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dSpriteFromTexture, generatedCollection,
                 pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dSpriteFromTexture, cachedSprite, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kSpriteFromTextureMethods[] = {
    PRAVIK_CTOR(px2dSpriteFromTexture, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteFromTexture, GetSprite, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteFromTexture, Create, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteFromTexture, HasCollection, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteFromTexture, ForceCleanup, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteFromTexture, Clear, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteFromTexture, Rebuild, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteFromTexture, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dSpriteFromTexture, OnDestroy, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dSpriteFromTexture, {.image = kGameImage,
                                            .name = "px2dSpriteFromTexture",
                                            .fields = kSpriteFromTextureFields,
                                            .methods = kSpriteFromTextureMethods});

void px2dSpriteFromTexture::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Awake hands these settings straight to Create, which copies from them, so a new component
    // starts with an object here and not null.
    scaleSettings = pravik::New<px2dPixelScaleSettings>();
    anchor = px2dSpriteAnchor::Center;
}

px2dBaseSprite* px2dSpriteFromTexture::GetSprite()
{
    // The lookup runs once and its result is kept. The search is for the base type, so any kind of
    // sprite already on the object is accepted before a plain one is added.
    if (cachedSprite == nullptr)
    {
        cachedSprite = GetComponent<px2dBaseSprite>();
        if (cachedSprite == nullptr)
        {
            TavroEngine::Debug::Log(String::New(kAddedSpriteNote));
            cachedSprite = get_gameObject()->AddComponent<px2dSprite>();
        }
    }
    return cachedSprite;
}

void px2dSpriteFromTexture::Awake()
{
    Create(scaleSettings, sourceTexture, anchor);
}

void px2dSpriteFromTexture::Create(px2dPixelScaleSettings* settings, TavroEngine::Texture* texture,
                                   px2dSpriteAnchor wantedAnchor)
{
    // The old collection goes first, even when the new texture turns out to be missing. In that
    // case the stored texture, settings and anchor keep their former values.
    ForceCleanup();
    if (!Object::op_Implicit(texture))
        return;
    // The settings may be the stored ones themselves.
    px2dPixelScaleSettings* copy = pravik::New<px2dPixelScaleSettings>();
    // Rebuild and Awake pass the stored settings themselves, so the values are copied into a fresh
    // object before the field is replaced. A caller's later changes to its own settings object do
    // not reach this one.
    copy->CopyFrom(settings);
    scaleSettings = copy;
    sourceTexture = texture;
    anchor = wantedAnchor;

    String* textureName = texture->get_name();
    auto* holder =
        pravik::New<TavroEngine::GameObject>(String::Concat(String::New(kHolderPrefix), textureName));
    TavroEngine::Transform* transform = holder->get_transform();
    transform->set_localPosition(Vector3(0, 0, 0));
    transform->set_localRotation(TavroEngine::Quaternion::get_identity());
    transform->set_localScale(Vector3(1, 1, 1));
    holder->set_hideFlags(TavroEngine::HideFlags(52));

    float width = float(texture->get_width());
    float height = float(texture->get_height());
    // The anchor is given in texels with y counted down from the top edge: a centred 64 by 32
    // texture gives (32, 16), and a bottom-left anchor gives (0, 32).
    Vector2 anchorPoint = px2dSpriteMeshBuilder::GetAnchorPixelOffset(wantedAnchor, width, height);
    auto* names = pravik::Array<String*>::New(1);
    names->Data()[0] = String::New(kSpriteName);
    auto* regions = pravik::Array<Rect>::New(1);
    regions->Data()[0] = Rect(0, 0, width, height);
    auto* anchors = pravik::Array<Vector2>::New(1);
    anchors->Data()[0] = anchorPoint;
    auto* rotated = pravik::Array<bool>::New(1);
    generatedCollection = px2dRuntimeCollectionBuilder::BuildCollection(
        holder, texture, scaleSettings, names, regions, nullptr, anchors, width, height, rotated);
    if (generatedCollection == nullptr)
    {
        // Without a collection ForceCleanup would have no way to reach the holder, so it is
        // destroyed here. The sprite keeps what it showed before.
        Object::DestroyImmediate(holder);
        return;
    }
    String* collectionName = String::Concat(String::New(kCollectionPrefix), textureName);
    generatedCollection->collectionName = collectionName;
    if (generatedCollection->spriteRecords->Length() != 0)
    {
        // Record 0 is the one whose material ForceCleanup destroys, so naming and flagging stay
        // with the same material.
        TavroEngine::Material* material = generatedCollection->spriteRecords->Data()[0]->sourceMaterial;
        if (Object::op_Implicit(material))
        {
            material->set_name(collectionName);
            material->set_hideFlags(TavroEngine::HideFlags(54));
        }
    }
    GetSprite()->SetSpriteFrom(generatedCollection, 0);
}

void px2dSpriteFromTexture::ForceCleanup()
{
    if (generatedCollection == nullptr)
        return;
    // A reference can be non-null although the engine object behind it is already destroyed. Such
    // a collection is not touched again, but the field is still emptied below.
    if (Object::op_Implicit(generatedCollection))
    {
        pravik::Array<px2dSpriteRecord*>* records = generatedCollection->spriteRecords;
        // The material is reached through the collection's records, so it has to be destroyed
        // before the object that carries the collection.
        if (records != nullptr && records->Length() != 0 &&
            Object::op_Implicit(records->Data()[0]->sourceMaterial))
            Object::DestroyImmediate(records->Data()[0]->sourceMaterial);
        Object::DestroyImmediate(generatedCollection->get_gameObject());
    }
    generatedCollection = nullptr;
}

void px2dSpriteFromTexture::Rebuild()
{
    ForceCleanup();
    // Create cleans up again, which does nothing the second time because the field is already
    // null.
    Create(scaleSettings, sourceTexture, anchor);
}

void px2dSpriteFromTexture::OnDestroy()
{
    ForceCleanup();
    // The renderer may still refer to the material just destroyed, so its slot is emptied too.
    if (auto* renderer = GetComponent<TavroEngine::Renderer>())
        renderer->set_material(nullptr);
}

} // namespace game
