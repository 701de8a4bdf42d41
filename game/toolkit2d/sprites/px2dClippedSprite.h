#pragma once
// px2dClippedSprite: draws only a rectangle of its quad sprite, given as
// fractions (0..1) of the untrimmed sprite; the quad and its atlas
// coordinates are cut to match. Filling bars and partly revealed icons use
// it. Records that are not plain four-corner quads draw nothing.
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/math/Rect.h"

namespace game
{

class px2dClippedSprite : public px2dBaseSprite
{
    PRAVIK_OBJECT(px2dClippedSprite, px2dBaseSprite)
public:
    // The whole sprite: (0, 0) to (1, 1).
    void Ctor();

    void ApplyMaterial() override { ApplyRecordMaterial(); }
    void RefreshColors() override;
    void RefreshPositions() override;
    void RefreshGeometry() override { RefreshPositions(); }
    int32_t VertexCount() override { return 4; }
    void Build() override;
    void ResizeBy(Vector3 minDelta, Vector3 maxDelta) override;
    void RefreshCollider() override { RefreshAreaCollider(ownBoxCollider, boxCentre, boxHalfSize); }
    void BuildCollider() override { RefreshCollider(); }

    TavroEngine::Rect GetClipRect();
    void SetClipRect(TavroEngine::Rect rect);
    Vector2 GetClipMin() { return clipMin; }
    void SetClipMin(Vector2 value);
    Vector2 GetClipMax() { return clipMax; }
    void SetClipMax(Vector2 value);
    bool GetOwnBoxCollider() { return ownBoxCollider; }
    void SetOwnBoxCollider(bool value);

    // Engine messages.
    void Awake();
    void OnDestroy();

    TavroEngine::Mesh* meshObject;
    pravik::Array<Vector2>* texCoords;
    pravik::Array<Vector3>* positions;
    pravik::Array<Color32>* colours;
    pravik::Array<Vector3>* normals;
    pravik::Array<Vector4>* tangents;
    Vector2 clipMin;
    Vector2 clipMax;
    TavroEngine::Rect clipRectValue;
    bool ownBoxCollider;
    Vector3 boxCentre;
    Vector3 boxHalfSize;

private:
    void FillGeometry();
    void FillColours();
    void UploadGeometry();
};

} // namespace game
