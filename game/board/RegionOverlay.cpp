/*
 * Places an overlay around a rectangle of board cells and keeps its pattern drifting. Setup
 * centres the object on the region, then sizes and moves the two masks and the tiled patterns from
 * the same bounds; Update shifts the scroller each frame. The masks, scroller and patterns are
 * optional, and a missing one is skipped.
 */
#include "game/board/RegionOverlay.h"

#include <cmath>

#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/ui/px2dUIMask.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Bounds are inclusive cell indices. Columns 2 to 5 cover tile edges 2 to 6, and (2 + 5) * 0.5 +
// 0.5 gives their centre, 4.
void RegionOverlay::Setup(int32_t minRow, int32_t minCol, int32_t maxRow, int32_t maxCol,
                          TavroEngine::Transform* parent)
{
    GameGlobals::EnsureConstructed();
    const float w = GameGlobals::tileWidth, h = GameGlobals::tileHeight;
    TavroEngine::Transform* transform = get_transform();
    transform->set_parent(parent);
    // Read after the parent is set, because the local depth is relative to it. The region's corner
    // is then added: column 2 and row 3 add 2.03, so regions with different corners get different
    // depths.
    const float z0 = transform->get_localPosition().z;
    transform->set_localPosition(Vector3((float(minCol + maxCol) * 0.5f + 0.5f) * w,
                                         (float(minRow + maxRow) * 0.5f + 0.5f) * h,
                                         z0 + float(minCol) + float(minRow) * 0.01f));
    // One less than the cell counts: four columns give 3. Adding 3 below therefore means the
    // region plus one tile on either side.
    const float cols = float(maxCol - minCol), rows = float(maxRow - minRow);
    if (TavroEngine::Object::op_Implicit(topMask))
    {
        topMask->size = Vector2((cols + 3.0f) * w, 4.0f * h);
        topMask->Rebuild();
        TavroEngine::Transform* t = topMask->get_transform();
        // Four rows give 1.5 + 2.5 = 4 tiles up; less half the mask's height of 4, that is 2, the
        // region's upper edge.
        t->set_localPosition(Vector3(0.0f, (rows * 0.5f + 1.0f + 1.5f) * h, t->get_localPosition().z));
    }
    if (TavroEngine::Object::op_Implicit(rightMask))
    {
        // The height is the row count plus 10 tiles, so it reaches beyond the top mask's 4. The
        // sideways offset follows the same sum as the top mask's.
        rightMask->size = Vector2(4.0f * w, (rows + 11.0f) * h);
        rightMask->Rebuild();
        TavroEngine::Transform* t = rightMask->get_transform();
        t->set_localPosition(Vector3((cols * 0.5f + 1.0f + 1.5f) * w, 0.0f, t->get_localPosition().z));
    }
    if (patterns == nullptr)
        return;
    // Pixels at 100 a world unit, rounded.
    const Vector2 pixels(std::floor((cols + 3.0f) * w * 100.0f + 0.5f),
                         std::floor((rows + 3.0f) * h * 100.0f + 0.5f));
    // Pattern sizes are in pixels, unlike the masks' world units; empty slots are passed over.
    for (px2dTiledSprite* pattern : *patterns)
        if (TavroEngine::Object::op_Implicit(pattern))
            pattern->SetDimensions(pixels);
}

void RegionOverlay::Update()
{
    if (!TavroEngine::Object::op_Implicit(scroller))
        return;
    const float w = GameGlobals::tileWidth;
    const float dt = TavroEngine::Time::get_deltaTime();
    const Vector3 p = scroller->get_localPosition();
    // Moves one unit a second in x and half in y. The remainder keeps both offsets within one tile
    // width: at width 1, 0.95 plus a step of 0.1 wraps to 0.05. Depth is reset to 0.
    scroller->set_localPosition(Vector3(std::fmod(p.x + dt, w), std::fmod(p.y + dt * 0.5f, w), 0.0f));
}

namespace
{
pravik::FieldInfo kRegionOverlayFields[] = {
    PRAVIK_FIELD(RegionOverlay, scroller, pravik::kFieldPublic),
    PRAVIK_FIELD(RegionOverlay, topMask, pravik::kFieldPublic),
    PRAVIK_FIELD(RegionOverlay, rightMask, pravik::kFieldPublic),
    PRAVIK_FIELD(RegionOverlay, patterns, pravik::kFieldPublic),
};
pravik::MethodInfo kRegionOverlayMethods[] = {
    PRAVIK_CTOR(RegionOverlay, kPublicMethod),
    PRAVIK_METHOD(RegionOverlay, Setup, kPublicMethod),
    PRAVIK_METHOD(RegionOverlay, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RegionOverlay, {.image = kGameImage,
                                    .name = "RegionOverlay",
                                    .fields = kRegionOverlayFields,
                                    .methods = kRegionOverlayMethods});

} // namespace game
