/*
 * Builds a sprite collection at run time from a texture and rectangles on it. The entry points
 * fill in what their callers leave out and end in BuildCollection, which finds the shader, sets up
 * the object, material and scale, and calls BuildRecord for each region to make one quad. The
 * arrays run in parallel: index i of names, regions, full rectangles, anchors and rotation flags
 * describes one sprite. Input is in pixels with y counted down from the top; vertex positions are
 * in units with y up, relative to the anchor.
 */
#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"

#include "game/toolkit2d/collections/px2dAtlasDescription.h"
#include "platform/pravik/Joined.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Shader.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

pravik::MethodInfo kRuntimeCollectionBuilderMethods[] = {
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildFromRegion, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildFromRegions, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildFromRegionsSized, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildFromDescription, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildCollection, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildRecord, kStaticMethod),
};

} // namespace

// Sealed and abstract together are how a static class is written in the metadata: it can be
// neither created nor derived from.
PRAVIK_DEFINE_CLASS(px2dRuntimeCollectionBuilder,
                    {.image = kGameImage,
                     .name = "px2dRuntimeCollectionBuilder",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kRuntimeCollectionBuilderMethods});

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildFromRegion(Texture* texture,
                                                                        px2dPixelScaleSettings* settings,
                                                                        Rect region, Vector2 anchor)
{
    // A single sprite is a batch of one, so it takes the same path as many and gets the fixed name
    // kSpriteName.
    return BuildFromRegions(texture, settings, pravik::Array<String*>::New({String::New(kSpriteName)}),
                            pravik::Array<Rect>::New({region}), pravik::Array<Vector2>::New({anchor}));
}

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildFromRegions(Texture* texture,
                                                                         px2dPixelScaleSettings* settings,
                                                                         pravik::Array<String*>* names,
                                                                         pravik::Array<Rect>* regions,
                                                                         pravik::Array<Vector2>* anchors)
{
    // The size is read from the texture just below, so it must exist here; BuildCollection itself
    // accepts a missing texture.
    pravik::NotNull(texture);
    // The first null stands for the full rectangles, which are then derived from the regions; the
    // second stands for the rotation flags, which makes every sprite upright.
    return BuildFromRegionsSized(texture, settings, names, regions, nullptr, anchors, nullptr,
                                 static_cast<float>(texture->get_width()),
                                 static_cast<float>(texture->get_height()));
}

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildFromRegionsSized(
    Texture* texture, px2dPixelScaleSettings* settings, pravik::Array<String*>* names,
    pravik::Array<Rect>* regions, pravik::Array<Rect>* fullRects, pravik::Array<Vector2>* anchors,
    pravik::Array<bool>* rotated, float textureWidth, float textureHeight)
{
    // No parent is given, so BuildCollection makes a new game object to carry the collection.
    return BuildCollection(nullptr, texture, settings, names, regions, fullRects, anchors, textureWidth,
                           textureHeight, rotated);
}

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildFromDescription(px2dPixelScaleSettings* settings,
                                                                             String* description,
                                                                             Texture* texture)
{
    px2dAtlasDescription reader;
    // The text is read to its end before any array or object is made, so a refused description
    // logs its fault and leaves nothing behind.
    if (!reader.Read(String::ToUtf8(pravik::NotNull(description))))
    {
        TavroEngine::Debug::LogError(
            String::New("The sprite collection description is refused: " + reader.fault + "."));
        return nullptr;
    }
    uint32_t count = static_cast<uint32_t>(reader.sprites.size());
    auto* names = pravik::Array<String*>::New(count);
    auto* regions = pravik::Array<Rect>::New(count);
    auto* fullRects = pravik::Array<Rect>::New(count);
    auto* anchors = pravik::Array<Vector2>::New(count);
    auto* rotated = pravik::Array<bool>::New(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const px2dDescribedSprite& sprite = reader.sprites[i];
        names->Data()[i] = String::New(sprite.name);
        Rect region(sprite.region.x, sprite.region.y, sprite.region.width, sprite.region.height);
        regions->Data()[i] = region;
        // Without an "o" line the sprite is taken as untrimmed and its full size comes from the
        // region. A rotated sprite lies on its side in the atlas, so the sides swap: a region 30
        // wide and 50 high stands for a sprite 50 wide and 30 high.
        Rect full = sprite.hasFull ? Rect(sprite.full.x, sprite.full.y, sprite.full.width, sprite.full.height)
                                   : (sprite.rotated ? Rect(0, 0, region.height, region.width)
                                                     : Rect(0, 0, region.width, region.height));
        fullRects->Data()[i] = full;
        // The anchor is the centre cut to a whole pixel: a width of 33 gives 16, not 16.5, so a
        // sprite of odd size does not start on a half pixel.
        anchors->Data()[i] = Vector2(std::trunc(full.width * 0.5f), std::trunc(full.height * 0.5f));
        rotated->Data()[i] = sprite.rotated;
    }
    // The size comes from the description, not from the texture. Texture coordinates are fractions
    // of it, so a texture imported at half the described size still shows the right regions.
    return BuildCollection(nullptr, texture, settings, names, regions, fullRects, anchors,
                           static_cast<float>(reader.width), static_cast<float>(reader.height), rotated);
}

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildCollection(
    TavroEngine::GameObject* parent, Texture* texture, px2dPixelScaleSettings* settings,
    pravik::Array<String*>* names, pravik::Array<Rect>* regions, pravik::Array<Rect>* fullRects,
    pravik::Array<Vector2>* anchors, float textureWidth, float textureHeight, pravik::Array<bool>* rotated)
{
    // Tested before anything is made. Names and anchors are tested only inside the loop, so with
    // no regions they may be null.
    pravik::NotNull(settings);
    pravik::NotNull(regions);
    // Without its shader the collection could draw nothing: refused before
    // anything is made.
    TavroEngine::Shader* shader = TavroEngine::Shader::Find(String::New(kShaderName));
    if (!TavroEngine::Object::op_Implicit(shader))
    {
        TavroEngine::Debug::LogError(String::New(pravik::Joined(
            {"The sprite shader \"", kShaderName, "\" is not in the build: no sprite collection is made."})));
        return nullptr;
    }
    // A given parent receives the collection as a further component; only without one is a new
    // object made.
    if (parent == nullptr)
        parent = pravik::New<TavroEngine::GameObject>(String::New(kObjectName));
    px2dSpriteCollectionData* collection = parent->AddComponent<px2dSpriteCollectionData>();
    pravik::NotNull(collection);
    collection->createdAtRuntime = true;
    collection->formatVersion = 3;
    bool density = settings->scaleKind == px2dPixelScaleSettings::kDensity;
    // The product of inverseOrthoSize and halfTargetHeight is the number of pixels per unit, the
    // inverse of the scale computed below. A half height of 5 with a target of 640 gives 0.2 and
    // 320, so 64 pixels per unit; a density of 100 gives 2 and 50, so 100. A change to one of
    // these formulas must keep that relation.
    collection->inverseOrthoSize = density ? 2.0f : 1.0f / settings->viewHalfHeight;
    collection->halfTargetHeight = density ? settings->pixelDensity * 0.5f : settings->targetHeight * 0.5f;
    collection->alphaPremultiplied = false;

    // One material serves the whole collection: it is the primary one, the only one in the list,
    // and the source material of each record made below.
    auto* material = pravik::New<TavroEngine::Material>(shader);
    material->set_mainTexture(texture);
    collection->primaryMaterial = material;
    collection->materialList = pravik::Array<TavroEngine::Material*>::New({material});
    collection->textureList = pravik::Array<Texture*>::New({texture});
    collection->buildKey = TavroEngine::Random::Range(0, 2147483647);
    if (texture != nullptr)
        collection->collectionName = texture->get_name();

    // Units per pixel. The view is twice viewHalfHeight tall, so a half height of 5 over 640
    // pixels gives 10 / 640 = 0.015625; a density of 100 gives 0.01. Both divisors must be other
    // than 0.
    float scale =
        density ? 1.0f / settings->pixelDensity : 2.0f * settings->viewHalfHeight / settings->targetHeight;
    // The regions set the number of sprites, so each other array that is given must be at least as
    // long.
    uint32_t count = regions->Length();
    auto* records = pravik::Array<px2dSpriteRecord*>::New(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        bool isRotated = rotated != nullptr ? (*rotated)[i] : false;
        Rect region = regions->Data()[i];
        // The same fallback as in BuildFromDescription, for callers that pass no full rectangles:
        // the region's size, with its sides swapped when rotated.
        Rect full = fullRects != nullptr ? (*fullRects)[i]
                                         : (isRotated ? Rect(0, 0, region.height, region.width)
                                                      : Rect(0, 0, region.width, region.height));
        px2dSpriteRecord* record =
            BuildRecord((*pravik::NotNull(names))[i], isRotated, textureWidth, textureHeight, scale, region,
                        full, (*pravik::NotNull(anchors))[i]);
        record->sourceMaterial = material;
        records->Data()[i] = record;
    }
    // Handed over only when every record is complete, so the collection never holds a half-filled
    // array.
    collection->spriteRecords = records;
    return collection;
}

px2dSpriteRecord* px2dRuntimeCollectionBuilder::BuildRecord(String* name, bool rotated, float textureWidth,
                                                            float textureHeight, float scale, Rect region,
                                                            Rect fullRect, Vector2 anchor)
{
    auto* record = pravik::New<px2dSpriteRecord>();
    record->spriteName = name;
    record->rotation = rotated ? px2dSpriteRotation::RotatedAlt : px2dSpriteRotation::Upright;
    record->colliderKind = px2dSpriteColliderKind::Unspecified;
    record->editorSourceName = String::Empty();
    record->editorRegion = Rect(0, 0, 0, 0);

    float x = region.x;
    float y = region.y;
    float w = region.width;
    float h = region.height;
    // u is the pixel column as a fraction of the width: x 64 and width 32 in a texture 256 wide
    // give about 0.25 to 0.375.
    float uMin = (x + 0.001f) / textureWidth;
    float uMax = (x + w - 0.001f) / textureWidth;
    // v runs up from the bottom while the region counts down from the top, hence the subtraction
    // from 1: the top 64 rows of a texture 256 high give about 0.75 to 1.
    float vMin = 1.0f - (y + h + 0.001f) / textureHeight;
    float vMax = 1.0f - (y - 0.001f) / textureHeight;

    float ox = (fullRect.x - anchor.x) * scale;
    // oy is the top edge of an upright quad but the bottom edge of a rotated one, whose height on
    // screen is w. Rotated, w 30, h 50, anchor (25, 15), full rectangle at 0, 0 and scale 0.01
    // give ox -0.25 and oy -0.15, and adding w puts the top at 0.15.
    float oy = rotated ? (anchor.y - fullRect.y - w) * scale : (anchor.y - fullRect.y) * scale;
    if (!rotated)
    {
        // The corners go bottom left, bottom right, top left, top right. The rotated branch keeps
        // this order because both share the indices from NewQuadIndices.
        record->vertexPositions = pravik::Array<Vector3>::New(
            {Vector3(ox, oy - h * scale, 0), Vector3(ox + w * scale, oy - h * scale, 0), Vector3(ox, oy, 0),
             Vector3(ox + w * scale, oy, 0)});
        record->vertexUvs = pravik::Array<Vector2>::New(
            {Vector2(uMin, vMin), Vector2(uMax, vMin), Vector2(uMin, vMax), Vector2(uMax, vMax)});
    }
    else
    {
        record->vertexPositions = pravik::Array<Vector3>::New(
            {Vector3(ox, oy, 0), Vector3(ox + h * scale, oy, 0), Vector3(ox, oy + w * scale, 0),
             Vector3(ox + h * scale, oy + w * scale, 0)});
        // Turns the picture upright: going right along the quad runs down the texture from vMax to
        // vMin, and going up runs right from uMin to uMax. The positions above match this, with h
        // as the width.
        record->vertexUvs = pravik::Array<Vector2>::New(
            {Vector2(uMin, vMax), Vector2(uMin, vMin), Vector2(uMax, vMax), Vector2(uMax, vMin)});
    }
    // One empty array of each for every built record: an empty array cannot
    // be written, and a batch of many sprites reads two lines fewer a sprite.
    static pravik::Array<Vector3>* const s_NoNormals = pravik::Array<Vector3>::New(0);
    static pravik::Array<TavroEngine::Vector4>* const s_NoTangents =
        pravik::Array<TavroEngine::Vector4>::New(0);
    record->vertexNormals = s_NoNormals;
    record->vertexTangents = s_NoTangents;
    record->triangleIndices = px2dSpriteRecord::NewQuadIndices();

    // The bounds cover the full rectangle's size around the anchor, so its x and y, which shift
    // the quad, play no part. A full size of 64 by 64 with anchor (32, 0) and scale 0.01 runs from
    // (-0.32, -0.64) to (0.32, 0), which gives the centre (0, -0.32) and the size (0.64, 0.64).
    Vector3 lo(-anchor.x * scale, (anchor.y - fullRect.height) * scale, 0);
    Vector3 hi((fullRect.width - anchor.x) * scale, anchor.y * scale, 0);
    Vector3 centre = (lo + hi) / 2.0f;
    Vector3 size = hi - lo;
    // Stored as centre, then size, not as two corners. The two fields get separate arrays with
    // equal values, so a later write to one does not change the other.
    record->trimmedBounds = pravik::Array<Vector3>::New({centre, size});
    record->fullBounds = pravik::Array<Vector3>::New({centre, size});
    record->unitsPerTexel = Vector2(scale, scale);
    return record;
}

} // namespace game
