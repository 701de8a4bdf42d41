#pragma once
// The records of one sprite in a sprite collection: its geometry, atlas
// coordinates, material, bounds, collider data and attach points, and the
// enumerations they use.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"
#include "managed/engine/rendering/Material.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"

namespace game
{

// Nine anchor points: column = value % 3 (left, centre, right), row = value / 3
// (bottom, middle, top).
enum class px2dSpriteAnchor : int32_t
{
    BottomLeft = 0,
    BottomCenter = 1,
    BottomRight = 2,
    CenterLeft = 3,
    Center = 4,
    CenterRight = 5,
    TopLeft = 6,
    TopCenter = 7,
    TopRight = 8,
};
PRAVIK_ENUM(px2dSpriteAnchor);

// How the sprite lies in the atlas; both rotated kinds are transposed.
enum class px2dSpriteRotation : int32_t
{
    Upright = 0,
    Rotated = 1,
    RotatedAlt = 2,
};
PRAVIK_ENUM(px2dSpriteRotation);

enum class px2dSpritePhysicsKind : int32_t
{
    Physics3D = 0,
    Physics2D = 1,
};
PRAVIK_ENUM(px2dSpritePhysicsKind);

enum class px2dSpriteColliderKind : int32_t
{
    Unspecified = 0,
    Disabled = 1,
    Box = 2,
    Shape = 3,
};
PRAVIK_ENUM(px2dSpriteColliderKind);

// One outline of a 2-D collider, in local units of the unscaled sprite.
class px2dColliderPath2D final : public pravik::Object
{
    PRAVIK_OBJECT(px2dColliderPath2D, pravik::Object)
public:
    void Ctor() { points = pravik::Array<TavroEngine::Vector2>::New(0); }

    pravik::Array<TavroEngine::Vector2>* points;
};

// A named point of a sprite that the attach-point behaviour places children at.
class px2dAttachPointRecord final : public pravik::Object
{
    PRAVIK_OBJECT(px2dAttachPointRecord, pravik::Object)
public:
    void Ctor() { name = System::String::Empty(); }
    void CopyFrom(px2dAttachPointRecord* other);
    // Names equal as texts, positions under the engine's vector equality,
    // angles exactly.
    bool SameAs(px2dAttachPointRecord* other);

    System::String* name;
    TavroEngine::Vector3 position;
    float angle; // degrees about z
};

class px2dSpriteRecord final : public pravik::Object
{
    PRAVIK_OBJECT(px2dSpriteRecord, pravik::Object)
public:
    // Empty unit uvs, editor shapes, 2-D paths and attach points, and the
    // plain quad's six indices; every other reference null.
    void Ctor();

    // A non-empty name; a null one raises NullReferenceException.
    bool IsUsable();
    // Centre [0] and size [1] of the trimmed or the whole sprite; an array of
    // fewer than two raises IndexOutOfRangeException.
    TavroEngine::Bounds GetBounds();
    TavroEngine::Bounds GetFullBounds();

    // The quad's triangles over the corners bottom-left, bottom-right,
    // top-left, top-right.
    static pravik::Array<int32_t>* NewQuadIndices();

    System::String* spriteName;
    pravik::Array<TavroEngine::Vector3>* trimmedBounds;
    pravik::Array<TavroEngine::Vector3>* fullBounds;
    TavroEngine::Vector2 unitsPerTexel;
    pravik::Array<TavroEngine::Vector3>* vertexPositions;
    pravik::Array<TavroEngine::Vector3>* vertexNormals;
    pravik::Array<TavroEngine::Vector4>* vertexTangents;
    pravik::Array<TavroEngine::Vector2>* vertexUvs;
    pravik::Array<TavroEngine::Vector2>* unitUvs;
    pravik::Array<int32_t>* triangleIndices;
    TavroEngine::Material* sourceMaterial;
    TavroEngine::Material* activeMaterial;
    int32_t materialIndex;
    // The collection editor's own: where the sprite came from. Nothing at run
    // time reads them.
    System::String* editorSourceName;
    TavroEngine::Rect editorRegion;
    px2dSpriteRotation rotation;
    bool irregularGeometry;
    px2dSpritePhysicsKind physicsKind;
    px2dSpriteColliderKind colliderKind;
    pravik::Array<px2dColliderPath2D*>* colliderShapes; // the editor's, not read at run time
    pravik::Array<TavroEngine::Vector3>* colliderPoints;
    pravik::Array<int32_t>* colliderTrianglesFront;
    pravik::Array<int32_t>* colliderTrianglesMirrored;
    bool colliderConvex;
    bool colliderSmooth; // the editor's, not read at run time
    pravik::Array<px2dColliderPath2D*>* polygonPaths2D;
    pravik::Array<px2dColliderPath2D*>* edgePaths2D;
    pravik::Array<px2dAttachPointRecord*>* attachPointList;
};

} // namespace game
