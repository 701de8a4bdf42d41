#pragma once
// px2dSlicedSprite: stretches a quad sprite to a size in source pixels while
// its four border bands (insets, fractions of the source sprite) keep their
// source size: nine cells over a 4 x 4 grid of 16 vertices. Frames, panels
// and bars are sized through it.
#include "game/toolkit2d/sprites/px2dBaseSprite.h"

namespace game
{

class px2dSlicedSprite : public px2dBaseSprite
{
    PRAVIK_OBJECT(px2dSlicedSprite, px2dBaseSprite)
public:
    // Dimensions (50, 50), insets 0.2.
    void Ctor();

    void ApplyMaterial() override { ApplyRecordMaterial(); }
    void RefreshColors() override;
    void RefreshPositions() override;
    void RefreshGeometry() override { RefreshPositions(); }
    int32_t VertexCount() override { return 16; }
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
    void SetInsets(float left, float bottom, float right, float top);
    bool GetEdgesOnly() { return edgesOnly; }
    void SetEdgesOnly(bool value);
    bool GetMakeBoxCollider() { return makeBoxCollider; }
    void SetMakeBoxCollider(bool value);

    // Old data sized through the sprite scale: the anchor is read from where
    // the record's box lies about its origin, the scale becomes dimensions.
    void ConvertScaleDriven();
    void FillColors();
    void FillTriangles();
    void FillGeometry(pravik::Array<Vector3>* positions);
    void RefreshTriangles();

    // Engine messages.
    void Awake();
    void OnDestroy();

    static constexpr const char* kNoAnchorText = "The old sliced sprite ";
    static constexpr const char* kNoAnchorSuffix = " fits no anchor; it is centred";

    TavroEngine::Mesh* mesh;
    pravik::Array<Vector2>* meshUvs;
    pravik::Array<Vector3>* meshPositions;
    pravik::Array<Color32>* meshColors;
    pravik::Array<Vector3>* meshNormals;
    pravik::Array<Vector4>* meshTangents;
    pravik::Array<int32_t>* meshTriangles;
    Vector2 dimensions; // source pixels
    px2dSpriteAnchor anchor;
    bool edgesOnly;
    bool scaleDriven; // only in old data
    float insetTop;
    float insetBottom;
    float insetLeft;
    float insetRight;
    bool makeBoxCollider;
    Vector3 colliderCentre;   // run time
    Vector3 colliderHalfSize; // run time
};

} // namespace game
