#pragma once
// px2dUIMask: one quad of a size and anchor at a depth in front of its
// object, and optionally a thin box collider over it. Drawn with a
// depth-writing material it hides what lies behind it (scroll windows cut
// their content off with it); its collider can block UI picks. Layouts
// resize it through ResizeBy.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "platform/pravik/Array.h"

namespace game
{

class px2dUIMask final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIMask, TavroEngine::PravikBehaviour)
public:
    static constexpr float kColliderThickness = 0.0002f;

    // Centred, 1 x 1, one unit in front, with a collider.
    void Ctor();

    // Builds the quad (a new never-saved mesh the first time) and keeps the
    // collider to it, or removes the collider when none is wanted.
    void Rebuild();
    // The quad's lower-left corner moves by minDelta, its upper-right by
    // maxDelta.
    void ResizeBy(TavroEngine::Vector3 minDelta, TavroEngine::Vector3 maxDelta);
    TavroEngine::MeshFilter* MeshFilterComponent();
    TavroEngine::BoxCollider* ColliderComponent();

    // The lower-left corner's offset from the origin, and the origin as a
    // fraction of the quad, for an anchor (any other value: zero).
    static TavroEngine::Vector2 AnchorOffset(px2dSpriteAnchor anchor, TavroEngine::Vector2 size);
    static TavroEngine::Vector2 PivotFraction(px2dSpriteAnchor anchor);

    // Engine messages.
    void Start() { Rebuild(); }
    void OnDestroy();

    px2dSpriteAnchor anchor;
    TavroEngine::Vector2 size;
    float depth;
    bool makeCollider;
    TavroEngine::MeshFilter* meshFilterRef;
    TavroEngine::BoxCollider* colliderRef;

    static pravik::Array<TavroEngine::Vector2>* quadUvs;
    static pravik::Array<int32_t>* quadIndices;

private:
    void FillQuad(TavroEngine::Mesh* mesh);
};

} // namespace game
