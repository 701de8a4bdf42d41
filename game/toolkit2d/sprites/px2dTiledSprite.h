#pragma once
// px2dTiledSprite: repeats a quad sprite over a size in source pixels, tile
// by tile from the bottom-left, cutting the last row and column. Tiles step
// by the untrimmed size, so trimmed margins recur as gaps. Every vertex also
// carries the record's first and last atlas corners (uv channels 2 and 3),
// so a shader can wrap inside the sprite's atlas region.
#include "game/toolkit2d/sprites/px2dBaseSprite.h"

namespace game
{

class px2dTiledSprite : public px2dBaseSprite
{
    PRAVIK_OBJECT(px2dTiledSprite, px2dBaseSprite)
public:
    // Dimensions (50, 50).
    void Ctor();

    void ApplyMaterial() override { ApplyRecordMaterial(); }
    void RefreshColors() override;
    // A tiled sprite always rebuilds: the tile count may change.
    void RefreshPositions() override { Build(); }
    void RefreshGeometry() override { Build(); }
    int32_t VertexCount() override;
    void Build() override;
    void ResizeBy(Vector3 minDelta, Vector3 maxDelta) override;
    void RefreshCollider() override
    {
        RefreshAreaCollider(makeBoxCollider, colliderCentre, colliderHalfSize);
    }
    void BuildCollider() override { RefreshCollider(); }

    Vector2 GetDimensions() { return dimensions; }
    void SetDimensions(Vector2 value);
    px2dSpriteAnchor GetAnchor() { return anchor; }
    void SetAnchor(px2dSpriteAnchor value);
    bool GetMakeBoxCollider() { return makeBoxCollider; }
    void SetMakeBoxCollider(bool value);
    void FillColors();

    // Engine messages.
    void Awake();
    void OnDestroy();

    TavroEngine::Mesh* mesh;
    pravik::Array<Vector2>* meshUvs;
    pravik::Array<Vector2>* meshUvMin;
    pravik::Array<Vector2>* meshUvMax;
    pravik::Array<Vector3>* meshPositions;
    pravik::Array<Color32>* meshColors;
    pravik::Array<Vector3>* meshNormals;
    pravik::Array<Vector4>* meshTangents;
    pravik::Array<int32_t>* meshTriangles;
    Vector2 dimensions; // source pixels
    px2dSpriteAnchor anchor;
    bool makeBoxCollider;
    Vector3 colliderCentre;   // run time
    Vector3 colliderHalfSize; // run time
};

} // namespace game
