/*
 * Registers the sprite settings classes with the object runtime through field and method tables,
 * then implements what those classes do at run time. The records share one pattern: a constructor
 * gives the starting values, CopyFrom overwrites every field from another record, and SameAs,
 * IsValid and DisplayName answer questions without changing anything. Copying a
 * px2dSpriteSourceEntry goes down its tree, because the DeepCopy templates call CopyFrom on each
 * outline, shape and attach point. px2dSpriteCollection sits on top: its constructor gives the
 * defaults of a new collection, and UpgradeSource carries older data forward in cumulative steps
 * until sourceVersion reaches kCurrentVersion.
 */
#include "game/toolkit2d/sprites/px2dSpriteCollection.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::List;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Shorthand for a public field entry, undefined again after the tables so that so short a name
// does not reach the rest of the code. A field added to a class in the header needs its own entry
// in the matching table to be listed with that class.
#define FIELD(Type, field) PRAVIK_FIELD(Type, field, pravik::kFieldPublic)

pravik::FieldInfo kDefaultsFields[] = {FIELD(px2dSourceDefaults, sizeMode), FIELD(px2dSourceDefaults, scale),
                                       FIELD(px2dSourceDefaults, anchor)};
pravik::FieldInfo kOutlineFields[] = {FIELD(px2dSourceOutline, closed), FIELD(px2dSourceOutline, points)};
pravik::FieldInfo kShapeSourceFields[] = {
    FIELD(px2dColliderShapeSource, name), FIELD(px2dColliderShapeSource, kind),
    FIELD(px2dColliderShapeSource, origin), FIELD(px2dColliderShapeSource, size),
    FIELD(px2dColliderShapeSource, angle)};
pravik::FieldInfo kSpriteCollectionEntryFields[] = {FIELD(px2dSpriteSourceEntry, name),
                                                    FIELD(px2dSpriteSourceEntry, extractRegion),
                                                    FIELD(px2dSpriteSourceEntry, additive),
                                                    FIELD(px2dSpriteSourceEntry, scale),
                                                    FIELD(px2dSpriteSourceEntry, texture),
                                                    FIELD(px2dSpriteSourceEntry, anchor),
                                                    FIELD(px2dSpriteSourceEntry, regionWidth),
                                                    FIELD(px2dSpriteSourceEntry, regionHeight),
                                                    FIELD(px2dSpriteSourceEntry, padding),
                                                    FIELD(px2dSpriteSourceEntry, dice),
                                                    FIELD(px2dSpriteSourceEntry, diceUnits),
                                                    FIELD(px2dSpriteSourceEntry, normalMap),
                                                    FIELD(px2dSpriteSourceEntry, polygonOutlines),
                                                    FIELD(px2dSpriteSourceEntry, colliderOutlines),
                                                    FIELD(px2dSpriteSourceEntry, colliderShapes),
                                                    FIELD(px2dSpriteSourceEntry, attachPoints)};
pravik::FieldInfo kSpriteCollectionFontFields[] = {
    FIELD(px2dFontSource, active),          FIELD(px2dFontSource, textData),
    FIELD(px2dFontSource, texture),         FIELD(px2dFontSource, fontData),
    FIELD(px2dFontSource, editorData),      FIELD(px2dFontSource, useGradient),
    FIELD(px2dFontSource, flipTextureY),    FIELD(px2dFontSource, gradientCount),
    FIELD(px2dFontSource, gradientTexture), FIELD(px2dFontSource, charPadding)};
pravik::FieldInfo kPlatformFields[] = {FIELD(px2dPlatformEntry, name), FIELD(px2dPlatformEntry, collection)};
pravik::FieldInfo kSourceShapeFields[] = {
    FIELD(px2dSourceShape, kind),      FIELD(px2dSourceShape, first),     FIELD(px2dSourceShape, second),
    FIELD(px2dSourceShape, third),     FIELD(px2dSourceShape, fourth),    FIELD(px2dSourceShape, name),
    FIELD(px2dSourceShape, pointList), FIELD(px2dSourceShape, numberList)};
pravik::FieldInfo kSheetFields[] = {
    FIELD(px2dSheetSource, texture),  FIELD(px2dSheetSource, tilesX),   FIELD(px2dSheetSource, tilesY),
    FIELD(px2dSheetSource, spacingX), FIELD(px2dSheetSource, spacingY), FIELD(px2dSheetSource, anchor),
    FIELD(px2dSheetSource, scale),    FIELD(px2dSheetSource, additive), FIELD(px2dSheetSource, pad)};
pravik::FieldInfo kReferenceFields[] = {FIELD(px2dSourceReference, name), FIELD(px2dSourceReference, asset),
                                        FIELD(px2dSourceReference, index)};
// The legacy fields stay listed beside the fields that replace them, because UpgradeSource still
// reads them from collections older than kCurrentVersion.
pravik::FieldInfo kCollectionFields[] = {FIELD(px2dSpriteCollection, legacyTextures),
                                         FIELD(px2dSpriteCollection, platformEntries),
                                         FIELD(px2dSpriteCollection, maxTextureSize),
                                         FIELD(px2dSpriteCollection, atlasWidth),
                                         FIELD(px2dSpriteCollection, atlasHeight),
                                         FIELD(px2dSpriteCollection, forceSquare),
                                         FIELD(px2dSpriteCollection, sourceSprites),
                                         FIELD(px2dSpriteCollection, extraAssets),
                                         FIELD(px2dSpriteCollection, legacyUsesDensity),
                                         FIELD(px2dSpriteCollection, legacyTargetHeight),
                                         FIELD(px2dSpriteCollection, legacyHalfHeight),
                                         FIELD(px2dSpriteCollection, pixelScale),
                                         FIELD(px2dSpriteCollection, globalScale),
                                         FIELD(px2dSpriteCollection, globalTexelScale),
                                         FIELD(px2dSpriteCollection, sheets),
                                         FIELD(px2dSpriteCollection, padAmount),
                                         FIELD(px2dSpriteCollection, filterMode),
                                         FIELD(px2dSpriteCollection, atlasFormat),
                                         FIELD(px2dSpriteCollection, colliderDepth),
                                         FIELD(px2dSpriteCollection, buildIndex),
                                         FIELD(px2dSpriteCollection, premultipliedKept),
                                         FIELD(px2dSpriteCollection, texelScale),
                                         FIELD(px2dSpriteCollection, legacyDisableTrimming),
                                         FIELD(px2dSpriteCollection, trimMode),
                                         FIELD(px2dSpriteCollection, allowMultipleAtlases),
                                         FIELD(px2dSpriteCollection, sourceVersion),
                                         FIELD(px2dSpriteCollection, assetPath),
                                         FIELD(px2dSpriteCollection, fonts)};
#undef FIELD
pravik::MethodInfo kCollectionMethods[] = {
    PRAVIK_CTOR(px2dSpriteCollection, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollection, HasPlatforms, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollection, UpgradeSource, kPublicMethod),
};

// Copies an array of records so that the copy shares no record with the source: changing a point
// in a copied outline leaves the original as it was. T needs a constructor without arguments and a
// CopyFrom. Each element of the source must be non-null, since CopyFrom reads through it.
template <typename T> pravik::Array<T*>* DeepCopy(pravik::Array<T*>* source)
{
    // A null array stays null and does not become an empty one, so a copied entry keeps the
    // difference between "no outlines set" and "zero outlines".
    if (source == nullptr)
        return nullptr;
    auto* copy = pravik::Array<T*>::New(source->Length());
    for (uint32_t i = 0; i < source->Length(); ++i)
    {
        // A fresh object per slot is what makes the copy deep; storing the source pointer here
        // would let two entries edit the same record.
        T* item = pravik::New<T>();
        item->CopyFrom(source->Data()[i]);
        copy->Data()[i] = item;
    }
    return copy;
}

// The same copy for lists. It is a separate overload because a list is filled through Add, while
// an array has its full length from the start.
template <typename T> List<T*>* DeepCopy(List<T*>* source)
{
    if (source == nullptr)
        return nullptr;
    // The count is passed as the capacity only: the new list is still empty, so the loop has to
    // append and cannot assign by index. Reserving the room up front avoids regrowing the list
    // while it fills.
    auto* copy = pravik::New<List<T*>>(source->get_Count());
    for (int32_t i = 0; i < source->get_Count(); ++i)
    {
        T* item = pravik::New<T>();
        item->CopyFrom(source->get_Item(i));
        copy->Add(item);
    }
    return copy;
}
} // namespace

// The nine record classes are flagged kSerializable and list fields only. The px2dSpriteCollection
// definition at the end carries no flag, and it alone has a method table.
PRAVIK_DEFINE_CLASS(px2dSourceDefaults, {.image = kGameImage,
                                         .name = "px2dSourceDefaults",
                                         .flags = kSerializable,
                                         .fields = kDefaultsFields});
PRAVIK_DEFINE_CLASS(px2dSourceOutline, {.image = kGameImage,
                                        .name = "px2dSourceOutline",
                                        .flags = kSerializable,
                                        .fields = kOutlineFields});
PRAVIK_DEFINE_CLASS(px2dColliderShapeSource, {.image = kGameImage,
                                              .name = "px2dColliderShapeSource",
                                              .flags = kSerializable,
                                              .fields = kShapeSourceFields});
PRAVIK_DEFINE_CLASS(px2dSpriteSourceEntry, {.image = kGameImage,
                                            .name = "px2dSpriteSourceEntry",
                                            .flags = kSerializable,
                                            .fields = kSpriteCollectionEntryFields});
PRAVIK_DEFINE_CLASS(px2dFontSource, {.image = kGameImage,
                                     .name = "px2dFontSource",
                                     .flags = kSerializable,
                                     .fields = kSpriteCollectionFontFields});
PRAVIK_DEFINE_CLASS(px2dPlatformEntry, {.image = kGameImage,
                                        .name = "px2dPlatformEntry",
                                        .flags = kSerializable,
                                        .fields = kPlatformFields});
PRAVIK_DEFINE_CLASS(px2dSourceShape, {.image = kGameImage,
                                      .name = "px2dSourceShape",
                                      .flags = kSerializable,
                                      .fields = kSourceShapeFields});
PRAVIK_DEFINE_CLASS(px2dSheetSource, {.image = kGameImage,
                                      .name = "px2dSheetSource",
                                      .flags = kSerializable,
                                      .fields = kSheetFields});
PRAVIK_DEFINE_CLASS(px2dSourceReference, {.image = kGameImage,
                                          .name = "px2dSourceReference",
                                          .flags = kSerializable,
                                          .fields = kReferenceFields});
PRAVIK_DEFINE_CLASS(px2dSpriteCollection, {.image = kGameImage,
                                           .name = "px2dSpriteCollection",
                                           .fields = kCollectionFields,
                                           .methods = kCollectionMethods});

// ---- Records

void px2dSourceDefaults::Ctor()
{
    // Scale is a factor, so its neutral value is 1 on each axis; a zero vector would collapse
    // whatever it is applied to.
    scale = Vector3(1, 1, 1);
    anchor = px2dSpriteAnchor::Center;
}

// A new outline is closed and has an empty, non-null point array, so IsValid and SameAs can read
// its length at once. It is not yet valid: 0 points are fewer than the 3 that a closed outline
// needs.
void px2dSourceOutline::Ctor()
{
    closed = true;
    points = pravik::Array<Vector2>::New(0);
}

// Gives this outline its own point array, so later edits to either outline do not show in the
// other. A null array is copied as null. The other outline must be a different object, because
// points is replaced before the loop reads other->points.
void px2dSourceOutline::CopyFrom(px2dSourceOutline* other)
{
    closed = other->closed;
    points = other->points != nullptr ? pravik::Array<Vector2>::New(other->points->Length()) : nullptr;
    // The null test is part of the loop condition, so an outline without an array skips the loop
    // and never touches its length.
    for (uint32_t i = 0; points != nullptr && i < points->Length(); ++i)
        points->Data()[i] = other->points->Data()[i];
}

// Compares the points in order, so the same polygon started from another corner counts as
// different. Both outlines need a non-null point array. The lengths are compared first, which
// keeps the loop from reading past the end of the shorter array.
bool px2dSourceOutline::SameAs(px2dSourceOutline* other)
{
    if (closed != other->closed || points->Length() != other->points->Length())
        return false;
    for (uint32_t i = 0; i < points->Length(); ++i)
        if (points->Data()[i] != other->points->Data()[i])
            return false;
    return true;
}

bool px2dSourceOutline::IsValid()
{
    // With two points, an open outline passes (2 >= 2, a single line) and a closed one fails (2 >=
    // 3), since two points enclose no area.
    return points->Length() >= (closed ? 3u : 2u);
}

void px2dColliderShapeSource::CopyFrom(px2dColliderShapeSource* other)
{
    name = other->name;
    kind = other->kind;
    origin = other->origin;
    size = other->size;
    angle = other->angle;
}

// Names are compared by their text through String::Equals, which also accepts null on either side;
// comparing the pointers would tell apart two equal names held in different string objects. The
// numbers must match exactly, with no tolerance.
bool px2dColliderShapeSource::SameAs(px2dColliderShapeSource* other)
{
    return String::Equals(name, other->name) && kind == other->kind && origin == other->origin &&
           size == other->size && angle == other->angle;
}

// Sets up an entry that can be used before anything is filled in: the polygon array and both lists
// exist and are empty, so callers can append to the lists straight away. colliderOutlines is not
// created here, so code that reads it has to allow for null.
void px2dSpriteSourceEntry::Ctor()
{
    name = String::Empty();
    scale = Vector3(1, 1, 1);
    anchor = px2dSpriteAnchor::Center;
    regionWidth = 64;
    regionHeight = 64;
    diceUnits = 1;
    polygonOutlines = pravik::Array<px2dSourceOutline*>::New(0);
    colliderShapes = pravik::New<List<px2dColliderShapeSource*>>();
    attachPoints = pravik::New<List<px2dAttachPointRecord*>>();
}

// Covers each field of the class, and has to go on doing so when a field is added: Clear works
// through this method, so a field left out here would also survive a Clear. Textures and the name
// are shared with the source; the four outline, shape and attach point containers are rebuilt.
void px2dSpriteSourceEntry::CopyFrom(px2dSpriteSourceEntry* other)
{
    name = other->name;
    extractRegion = other->extractRegion;
    additive = other->additive;
    scale = other->scale;
    texture = other->texture;
    anchor = other->anchor;
    regionWidth = other->regionWidth;
    regionHeight = other->regionHeight;
    padding = other->padding;
    dice = other->dice;
    diceUnits = other->diceUnits;
    normalMap = other->normalMap;
    polygonOutlines = DeepCopy(other->polygonOutlines);
    colliderOutlines = DeepCopy(other->colliderOutlines);
    colliderShapes = DeepCopy(other->colliderShapes);
    attachPoints = DeepCopy(other->attachPoints);
}

void px2dSpriteSourceEntry::Clear()
{
    // Resets the entry by copying a newly made one over it, so the defaults are written down in
    // the constructor alone. The region size goes back to 64 x 64, for example, and the containers
    // are replaced by new ones, which leaves any reference a caller still holds to the old ones
    // untouched.
    CopyFrom(pravik::New<px2dSpriteSourceEntry>());
}

// Compares the outline arrays by pointer, without looking at their points. An entry filled by
// CopyFrom from one with outline arrays therefore does not compare as the same, even though the
// values match, because DeepCopy made new arrays.
bool px2dSpriteSourceEntry::SameAs(px2dSpriteSourceEntry* other)
{
    return String::Equals(name, other->name) && extractRegion == other->extractRegion &&
           additive == other->additive && scale == other->scale && texture == other->texture &&
           anchor == other->anchor && regionWidth == other->regionWidth &&
           regionHeight == other->regionHeight && padding == other->padding && dice == other->dice &&
           diceUnits == other->diceUnits && normalMap == other->normalMap &&
           polygonOutlines == other->polygonOutlines && colliderOutlines == other->colliderOutlines;
}

void px2dFontSource::CopyFrom(px2dFontSource* other)
{
    active = other->active;
    textData = other->textData;
    texture = other->texture;
    fontData = other->fontData;
    editorData = other->editorData;
    useGradient = other->useGradient;
    flipTextureY = other->flipTextureY;
    gradientCount = other->gradientCount;
    gradientTexture = other->gradientTexture;
    charPadding = other->charPadding;
}

// Builds the label from the text asset's name and adds the suffix when font data is attached: a
// text asset named "Title" gives "Title" without it and "Title (font data)" with it. If either the
// text asset or the texture is absent, the label is kEmptyName, even when the other is set.
String* px2dFontSource::DisplayName()
{
    if (textData == nullptr || texture == nullptr)
        return String::New(kEmptyName);
    String* name = textData->get_name();
    return fontData != nullptr ? String::Concat(name, String::New(kFontDataSuffix)) : name;
}

// Asks for more than DisplayName does: a source that shows a proper name is still not valid while
// it is inactive or has no fontData or editorData.
bool px2dFontSource::IsValid()
{
    return active && textData != nullptr && texture != nullptr && fontData != nullptr &&
           editorData != nullptr;
}

void px2dPlatformEntry::CopyFrom(px2dPlatformEntry* other)
{
    name = other->name;
    collection = other->collection;
}

bool px2dPlatformEntry::IsValid()
{
    // The null test has to come before Length, which reads through the pointer. A newly made entry
    // fails here, as its name starts out empty.
    return name != nullptr && name->Length() != 0 && collection != nullptr;
}

// Takes the kind and four numbers, and starts both containers empty. They have to be filled
// afterwards, before FirstPoint or FirstNumber is called for the kind that reads them.
void px2dSourceShape::Ctor(int32_t shapeKind, float a, float b, float c, float d)
{
    kind = shapeKind;
    first = a;
    second = b;
    third = c;
    fourth = d;
    name = String::Empty();
    pointList = pravik::Array<Vector3>::New(0);
    numberList = pravik::New<List<float>>();
}

Vector3 px2dSourceShape::FirstPoint()
{
    // Only kind 0 reads pointList, which must then hold at least one point. The other kinds get
    // the zero vector without the array being touched, so a zero result alone does not show which
    // case applied.
    return kind == 0 ? (*pointList)[0] : Vector3(0, 0, 0);
}

float px2dSourceShape::FirstNumber()
{
    // The counterpart for kind 1, which needs at least one number in the list. A shape of kind 0
    // gives 0 here, and one of kind 1 gives the zero vector from FirstPoint.
    return kind == 1 ? numberList->get_Item(0) : 0.0f;
}

void px2dSheetSource::Ctor()
{
    anchor = px2dSpriteAnchor::Center;
    scale = Vector3(1, 1, 1);
}

void px2dSheetSource::CopyFrom(px2dSheetSource* other)
{
    texture = other->texture;
    tilesX = other->tilesX;
    tilesY = other->tilesY;
    spacingX = other->spacingX;
    spacingY = other->spacingY;
    anchor = other->anchor;
    scale = other->scale;
    additive = other->additive;
    pad = other->pad;
}

// Compares the same nine fields that CopyFrom copies, so a sheet matches its source right after a
// copy. The texture counts as the same only if it is the same object.
bool px2dSheetSource::SameAs(px2dSheetSource* other)
{
    return texture == other->texture && tilesX == other->tilesX && tilesY == other->tilesY &&
           spacingX == other->spacingX && spacingY == other->spacingY && anchor == other->anchor &&
           scale == other->scale && additive == other->additive && pad == other->pad;
}

String* px2dSheetSource::DisplayName()
{
    return texture == nullptr ? String::New(kEmptyName) : texture->get_name();
}

void px2dSourceReference::Ctor()
{
    name = String::Empty();
    // Starts at -1 to keep a reference that has not been filled in apart from one that holds index
    // 0. SameAs compares this value too, so the two do not match.
    index = -1;
}

void px2dSourceReference::CopyFrom(px2dSourceReference* other)
{
    name = other->name;
    asset = other->asset;
    index = other->index;
}

bool px2dSourceReference::SameAs(px2dSourceReference* other)
{
    return String::Equals(name, other->name) && asset == other->asset && index == other->index;
}

// ---- The source settings

void px2dSpriteCollection::Ctor()
{
    // The base constructor runs first, before any field of this class is set.
    TavroEngine::PravikBehaviour::Ctor();
    platformEntries = pravik::New<List<px2dPlatformEntry*>>();
    maxTextureSize = atlasWidth = atlasHeight = 2048;
    forceSquare = true;
    extraAssets = pravik::Array<TavroEngine::TextAsset*>::New(0);
    // These two old-form values matter only until the upgrade: UpgradeSource hands them to
    // AssignFromOldForm, so a version 3 source that never changed them passes 10 and 640.
    legacyTargetHeight = 640;
    legacyHalfHeight = 10;
    // UpgradeSource calls a method on this object without a null test, so it has to exist from
    // construction on.
    pixelScale = px2dPixelScaleSettings::ForDensity(100);
    globalScale = globalTexelScale = 1;
    sheets = pravik::New<List<px2dSheetSource*>>();
    padAmount = filterMode = atlasFormat = 1;
    colliderDepth = 0.1f;
    buildIndex = -1;
    premultipliedKept = true;
    texelScale = 1;
    assetPath = String::Empty();
    fonts = pravik::New<List<px2dFontSource*>>();
}

// Runs the steps from oldest to newest, each guarded by the versions that lack it. Version 0 goes
// through all three, versions 1 and 2 through the texture move and the pixel scale, and version 3
// through the pixel scale alone. Calling it again is harmless, because the last line sets the
// version that the first test looks for.
void px2dSpriteCollection::UpgradeSource()
{
    if (sourceVersion == kCurrentVersion)
        return;
    // Logged before any step runs, while sourceVersion still holds the old number. A collection
    // named "Gems" at version 2 gives "Sprite collection source Gems upgraded from version 2".
    TavroEngine::Debug::Log(String::Concat(String::Concat(String::New(kUpgradeText), get_name()),
                                           String::New(kUpgradeVersionText),
                                           String::Format("{0}", sourceVersion)));
    if (sourceVersion == 0)
    {
        // Turns the old negative flag into the mode: trimming disabled becomes 0, not disabled
        // becomes 1. Later versions keep their own trimMode, which this step would overwrite.
        trimMode = legacyDisableTrimming ? 0 : 1;
        allowMultipleAtlases = true;
    }
    // The old form kept textures in an array parallel to sourceSprites, so slot i belongs to
    // sprite i. The move is made only when the lengths match, since otherwise the pairing is
    // unknown; in that case legacyTextures is left as it is.
    if (sourceVersion < 3 && legacyTextures != nullptr && sourceSprites != nullptr &&
        legacyTextures->Length() == sourceSprites->Length())
    {
        for (uint32_t i = 0; i < sourceSprites->Length(); ++i)
            pravik::NotNull(sourceSprites->Data()[i])->texture = legacyTextures->Data()[i];
        // Dropped only after the whole loop is through, so that afterwards each texture is held by
        // its sprite entry alone.
        legacyTextures = nullptr;
    }
    if (sourceVersion <= 3)
        pixelScale->AssignFromOldForm(legacyUsesDensity, legacyHalfHeight, float(legacyTargetHeight));
    // Has to stay last: every test above reads the old version.
    sourceVersion = kCurrentVersion;
}

} // namespace game
