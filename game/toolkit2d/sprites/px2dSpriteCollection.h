/*
 * Declares a tree of plain data records with px2dSpriteCollection at its root. The root holds the
 * sprite entries, sheets, fonts and platform entries; a sprite entry in turn holds its outlines,
 * collider shapes and attach points. Records are made by the runtime's New, which goes with the
 * Ctor methods, and are then filled field by field or through CopyFrom. The pixel scale object and
 * the legacy fields meet in UpgradeSource, which moves old data into the current fields.
 */
#pragma once
// px2dSpriteCollection and its companion records: the editor-side settings a
// sprite collection is built from (source sprites, fonts, platforms, sheets,
// the pixel scale). The running game never builds from them; they travel
// with the assets so that the collection editor's data survives, and the
// run-time code is their defaults, copies, comparisons, validity and the
// upgrade of old source data.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dPixelScaleSettings.h"
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/TextAsset.h"
#include "managed/engine/rendering/Texture.h"
#include "platform/pravik/collections/List.h"

namespace game
{

// A forward declaration is enough, because px2dPlatformEntry only stores a pointer to it.
class px2dSpriteCollectionData;

class px2dSourceDefaults final : public pravik::Object
{
    PRAVIK_OBJECT(px2dSourceDefaults, pravik::Object)
public:
    void Ctor();

    int32_t sizeMode; // not set by the constructor
    TavroEngine::Vector3 scale;
    px2dSpriteAnchor anchor;
};

class px2dSourceOutline final : public pravik::Object
{
    PRAVIK_OBJECT(px2dSourceOutline, pravik::Object)
public:
    void Ctor();
    void CopyFrom(px2dSourceOutline* other);
    bool SameAs(px2dSourceOutline* other);
    // Three points for a closed outline, two for an open one.
    bool IsValid();

    bool closed;
    // CopyFrom accepts null here; SameAs and IsValid read the length and need an array.
    pravik::Array<TavroEngine::Vector2>* points;
};

class px2dColliderShapeSource final : public pravik::Object
{
    PRAVIK_OBJECT(px2dColliderShapeSource, pravik::Object)
public:
    void Ctor() { name = System::String::Empty(); }
    void CopyFrom(px2dColliderShapeSource* other);
    bool SameAs(px2dColliderShapeSource* other);

    System::String* name;
    // Copied and compared, but never interpreted by the code of this class.
    int32_t kind;
    TavroEngine::Vector2 origin;
    TavroEngine::Vector2 size;
    float angle;
};

class px2dSpriteSourceEntry final : public pravik::Object
{
    PRAVIK_OBJECT(px2dSpriteSourceEntry, pravik::Object)
public:
    void Ctor();
    // Outlines, shapes and attach points are copied into new objects; asset
    // references are shared.
    void CopyFrom(px2dSpriteSourceEntry* other);
    // Puts the entry back to its constructor defaults; the object itself stays the same, so
    // references to it remain good.
    void Clear();
    // The outline arrays must be the very same arrays.
    bool SameAs(px2dSpriteSourceEntry* other);

    System::String* name;
    bool extractRegion;
    bool additive;
    TavroEngine::Vector3 scale;
    TavroEngine::Texture* texture;
    px2dSpriteAnchor anchor;
    int32_t regionWidth;
    int32_t regionHeight;
    int32_t padding;
    bool dice;
    int32_t diceUnits;
    TavroEngine::Texture* normalMap;
    pravik::Array<px2dSourceOutline*>* polygonOutlines;
    // May be null, unlike polygonOutlines after construction; CopyFrom passes a null on as null.
    pravik::Array<px2dSourceOutline*>* colliderOutlines;
    System::Collections::Generic::List<px2dColliderShapeSource*>* colliderShapes;
    System::Collections::Generic::List<px2dAttachPointRecord*>* attachPoints;
};

class px2dFontSource final : public pravik::Object
{
    PRAVIK_OBJECT(px2dFontSource, pravik::Object)
public:
    void Ctor() { charPadding = 1; }
    void CopyFrom(px2dFontSource* other);
    System::String* DisplayName();
    bool IsValid();

    static constexpr const char* kEmptyName = "Empty";
    static constexpr const char* kFontDataSuffix = " (font data)";

    bool active;
    TavroEngine::TextAsset* textData;
    TavroEngine::Texture* texture;
    // Held as a plain object, because this class only tests it for null and passes the reference
    // on.
    pravik::Object* fontData;
    pravik::Object* editorData;
    bool useGradient;
    bool flipTextureY;
    int32_t gradientCount;
    pravik::Object* gradientTexture;
    int32_t charPadding;
};

class px2dPlatformEntry final : public pravik::Object
{
    PRAVIK_OBJECT(px2dPlatformEntry, pravik::Object)
public:
    void Ctor() { name = System::String::Empty(); }
    void CopyFrom(px2dPlatformEntry* other);
    bool IsValid();

    System::String* name;
    px2dSpriteCollectionData* collection;
};

class px2dSourceShape final : public pravik::Object
{
    PRAVIK_OBJECT(px2dSourceShape, pravik::Object)
public:
    void Ctor(int32_t shapeKind, float a, float b, float c, float d);
    TavroEngine::Vector3 FirstPoint();
    float FirstNumber();

    // Selects the container that counts: 0 reads pointList and 1 reads numberList. For other
    // values neither FirstPoint nor FirstNumber reads a container.
    int32_t kind;
    float first;
    float second;
    float third;
    float fourth;
    System::String* name;
    pravik::Array<TavroEngine::Vector3>* pointList;
    System::Collections::Generic::List<float>* numberList;
};

class px2dSheetSource final : public pravik::Object
{
    PRAVIK_OBJECT(px2dSheetSource, pravik::Object)
public:
    void Ctor();
    void CopyFrom(px2dSheetSource* other);
    bool SameAs(px2dSheetSource* other);
    System::String* DisplayName();

    static constexpr const char* kEmptyName = "Empty";

    TavroEngine::Texture* texture;
    int32_t tilesX;
    int32_t tilesY;
    int32_t spacingX;
    int32_t spacingY;
    px2dSpriteAnchor anchor;
    TavroEngine::Vector3 scale;
    bool additive;
    float pad;
};

class px2dSourceReference final : public pravik::Object
{
    PRAVIK_OBJECT(px2dSourceReference, pravik::Object)
public:
    void Ctor();
    void CopyFrom(px2dSourceReference* other);
    bool SameAs(px2dSourceReference* other);

    System::String* name;
    pravik::Object* asset;
    // -1 until it is set.
    int32_t index;
};

class px2dSpriteCollection final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dSpriteCollection, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    // Hands out the array itself and not a copy. After an upgrade that moved the textures into the
    // sprite entries it returns null.
    pravik::Array<TavroEngine::Texture*>* GetLegacyTextureList() { return legacyTextures; }
    void SetLegacyTextureList(pravik::Array<TavroEngine::Texture*>* value) { legacyTextures = value; }
    // One entry does not count as having platforms, since there is nothing to choose between: 0 or
    // 1 entries give false, 2 give true. The list must exist, which the constructor sees to.
    bool HasPlatforms() { return platformEntries->get_Count() > 1; }
    void UpgradeSource();

    // To change the source form, raise this and add a step to UpgradeSource for the versions below
    // it. The tests there use plain numbers, such as sourceVersion <= 3, so they keep their
    // meaning when this value goes up.
    static constexpr int32_t kCurrentVersion = 4;
    // The space at the end, and those around the next text, separate the collection's name and the
    // version number in the joined message.
    static constexpr const char* kUpgradeText = "Sprite collection source ";
    static constexpr const char* kUpgradeVersionText = " upgraded from version ";

    // Parallel to sourceSprites in sources before version 3: slot i is the texture of sprite i.
    pravik::Array<TavroEngine::Texture*>* legacyTextures;
    System::Collections::Generic::List<px2dPlatformEntry*>* platformEntries;
    int32_t maxTextureSize;
    int32_t atlasWidth;
    int32_t atlasHeight;
    bool forceSquare;
    pravik::Array<px2dSpriteSourceEntry*>* sourceSprites;
    pravik::Array<TavroEngine::TextAsset*>* extraAssets;
    // This flag and the two heights below it are read only by UpgradeSource, which turns them into
    // pixelScale.
    bool legacyUsesDensity;
    int32_t legacyTargetHeight;
    float legacyHalfHeight;
    px2dPixelScaleSettings* pixelScale;
    float globalScale;
    float globalTexelScale;
    System::Collections::Generic::List<px2dSheetSource*>* sheets;
    int32_t padAmount;
    int32_t filterMode;
    int32_t atlasFormat;
    float colliderDepth;
    int32_t buildIndex;
    bool premultipliedKept;
    float texelScale;
    bool legacyDisableTrimming; // version 0's flag; becomes trimMode
    int32_t trimMode;
    bool allowMultipleAtlases;
    // The form the data is in. UpgradeSource compares it with kCurrentVersion and writes it back
    // at the end.
    int32_t sourceVersion;
    System::String* assetPath;
    System::Collections::Generic::List<px2dFontSource*>* fonts;
};

} // namespace game
