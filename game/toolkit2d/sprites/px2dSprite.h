#pragma once
// px2dSprite: draws a sprite record exactly as the collection stores it, any
// vertex count, in one dynamic mesh of its own.
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dPixelScaleSettings.h"

namespace game
{

class px2dSprite : public px2dBaseSprite
{
    PRAVIK_OBJECT(px2dSprite, px2dBaseSprite)
public:
    void Ctor() { px2dBaseSprite::Ctor(); }

    void ApplyMaterial() override;
    void RefreshColors() override;
    // RefreshColors' ways besides the fill at the kept place: the fill that
    // keeps the place anew (or the array's upload), and the checked fill.
    [[gnu::noinline]] void RefreshColorsUnkept(Color32 packed);
    [[gnu::noinline]] void RefreshColorsChecked();
    void RefreshPositions() override;
    void RefreshGeometry() override;
    int32_t VertexCount() override;
    void Build() override;
    void ResizeBy(Vector3 minDelta, Vector3 maxDelta) override;
    void Rebuild() override;

    template <typename T = px2dSprite>
    static T* AddSpriteTo(TavroEngine::GameObject* gameObject, px2dSpriteCollectionData* collection,
                          int32_t index)
    {
        return AttachSprite<T>(gameObject, collection, index);
    }
    template <typename T = px2dSprite>
    static T* AddSpriteTo(TavroEngine::GameObject* gameObject, px2dSpriteCollectionData* collection,
                          System::String* name)
    {
        return AttachSprite<T>(gameObject, collection, name);
    }
    // A new unnamed game object showing a one-sprite collection made from
    // the region (pixels) with its anchor (pixels); null when no collection
    // could be made.
    static TavroEngine::GameObject* CreateFromTexture(TavroEngine::Texture* texture,
                                                      px2dPixelScaleSettings* settings,
                                                      TavroEngine::Rect region, Vector2 anchor);
    template <typename T = px2dSprite>
    static TavroEngine::GameObject* BuildFromTexture(TavroEngine::Texture* texture,
                                                     px2dPixelScaleSettings* settings,
                                                     TavroEngine::Rect region, Vector2 anchor)
    {
        px2dSpriteCollectionData* collection = NewRegionCollection(texture, settings, region, anchor);
        if (collection == nullptr)
            return nullptr;
        auto* gameObject = pravik::New<TavroEngine::GameObject>();
        AddSpriteTo<T>(gameObject, collection, 0);
        return gameObject;
    }

    // Engine messages.
    void Awake();
    void OnDestroy();

    // A colour change reads the first two alone (with the base's
    // colorsLength): they fill the line after the base's fields.
    TavroEngine::Mesh* mesh;
    // Run time: where the mesh's colours lay at the last fill, so that a
    // fade's next one writes them straight there (engine data, no reference).
    TavroEngine::KeptColors32 keptColors;
    // Of colorsLength's length: the two are only ever set together, and the
    // positions' array with them, for the record's vertex count.
    pravik::Array<Color32>* meshColors;
    // Run time: what the mesh last got besides the positions, so that a
    // change of scale uploads only what it changes (a piece of debris
    // rescales every frame it flies).
    bool uploadedNormals;
    bool uploadedTangents;
    pravik::Array<Vector2>* uploadedUvs;
    pravik::Array<Vector3>* meshPositions;
    pravik::Array<Vector3>* meshNormals;
    pravik::Array<Vector4>* meshTangents;
    // Run time: the normal and tangent arrays last found empty.
    pravik::Array<Vector3>* emptyNormals;
    pravik::Array<Vector4>* emptyTangents;
    // Run time: where the mesh's positions lay at the last rescale in place,
    // so that the next one writes them straight there (engine data, no
    // reference).
    TavroEngine::KeptPositions keptPositions;
    // Keeps the size a whole number of lines (see the field-line test).
    uint8_t linePadding[16];

protected:
    // The vertex arrays sized to the record, reallocated only when a length
    // differs.
    void FitArrays(px2dSpriteRecord* record, bool positionsAndColours);
    void UploadBounds();
    void UploadBoundsOf(px2dSpriteRecord* record);
    // Uvs, normals and tangents, each unless the mesh already has them: the
    // record's same uvs, or no normals (tangents) on both sides.
    void UploadVertexExtras(px2dSpriteRecord* record);
    // Whether a change of scale need only write the positions and bounds.
    bool HoldsAllButPositionsOf(px2dSpriteRecord* record);
    bool HoldsEmptyExtras()
    {
        // An array's length never changes: the pair last found empty is
        // known to be, without a look at either.
        return (meshNormals != nullptr && meshNormals == emptyNormals && meshTangents == emptyTangents) ||
               FindEmptyExtras();
    }
    bool FindEmptyExtras();
    void NewColors(int32_t count);
    // After every channel was given to the mesh.
    void NoteFullUpload(px2dSpriteRecord* record)
    {
        uploadedUvs = record->vertexUvs;
        uploadedNormals = meshNormals != nullptr && meshNormals->Length() != 0;
        uploadedTangents = meshTangents != nullptr && meshTangents->Length() != 0;
    }
    static px2dSpriteCollectionData* NewRegionCollection(TavroEngine::Texture* texture,
                                                         px2dPixelScaleSettings* settings,
                                                         TavroEngine::Rect region, Vector2 anchor);
};

} // namespace game
