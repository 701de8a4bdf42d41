/*
 * Computes the walk from a start tile to a route's end as a list of corner tiles, then moves a
 * trail head along it. Spawn clones a prefab and hands it to Setup, which calls Build to follow
 * the flow field and fill pathTiles. From then on Update moves the head over the segment from
 * pathTiles[segmentIndex] to the next tile, with UpdateSegmentDuration timing each segment from
 * the current speed. Once finished is set, Update hides the head, counts endDelay down and
 * destroys the object.
 */
#include "game/hud/RouteTrail.h"

#include <algorithm>
#include <cmath>

#include "game/board/CheckpointArea.h"
#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Route.h"
#include "game/board/Tile.h"
#include "game/flow/GameGlobals.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;

namespace
{
float Length(Vector2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

// Build replaces the speed and normally the segment duration; endDelay is the value that lasts, as
// the wait between the end of the walk and the removal.
void RouteTrail::Ctor()
{
    GameBehaviour::Ctor();
    endDelay = 0.3f;
    speed = 2.5f;
    segmentDuration = 1.0f;
}

// The tile is read without a check once the clone has its trail component, so from must not be
// null.
void RouteTrail::Spawn(int32_t prefab, Tile* from, int32_t routeId, int32_t mode, bool flying)
{
    auto* made = pravik::As<TavroEngine::GameObject>(
        TavroEngine::Object::Instantiate(PrefabLibrary::GetPrefabAt(prefab)));
    if (made == nullptr)
        return;
    if (RouteTrail* trail = made->GetComponent<RouteTrail>(); TavroEngine::Object::op_Implicit(trail))
        trail->Setup(from->get_Row(), from->get_Col(), routeId, mode, flying);
}

void RouteTrail::Setup(int32_t startRow, int32_t startColumn, int32_t routeId, int32_t mode, bool flying)
{
    Build(startRow, startColumn, routeId, flying);
    // Build has already timed the first segment with its own random speed, so a change of speed
    // needs the duration worked out again. A segment of length 3 takes 1.5 s at speed 2 and 0.5 s
    // at speed 6.
    if (mode == 1 || mode == 3)
    {
        speed = kFastSpeed;
        UpdateSegmentDuration();
    }
}

void RouteTrail::Build(int32_t startRow, int32_t startColumn, int32_t routeId, bool flying)
{
    // The small spread makes trails started together drift apart.
    speed = TavroEngine::Random::Range(1.8f, 2.2f);
    GameGlobals::EnsureConstructed();
    FieldManager* board = pravik::NotNull(FieldManager::Instance);
    Route* route = pravik::NotNull(board->GetRoute(routeId));
    // A route without a checkpoint, or whose link has no target, has no junction, and the walk
    // stays on leg 0 to the end.
    CheckpointArea* linked = route->checkpoint != -1 ? board->GetRouteLink(route->checkpoint) : nullptr;
    Tile* junction = linked != nullptr ? linked->target : nullptr;

    pathTiles = pravik::New<System::Collections::Generic::List<Tile*>>();
    Tile* e = pravik::NotNull(board->GetTile(startRow, startColumn));
    pathTiles->Add(e);
    set_Position(e->get_X(), e->get_Y());
    Vector2 o = get_Position();

    bool onLink = false;
    int32_t previousRow = -1, previousColumn = -1;
    const float tileWidth = GameGlobals::tileWidth;
    while (e != nullptr && !e->isRouteEndpoint)
    {
        // Reaching the junction switches to leg 1 and looks at the same tile again. This has to
        // stay ahead of the progress check and the update of previousRow and previousColumn, or
        // the second look would be taken for a standstill and end the walk.
        if (junction != nullptr && !onLink && e->row == junction->row && e->col == junction->col)
        {
            onLink = true;
            continue;
        }
        // A tile that leads back to itself has been added twice by now. That leaves a last segment
        // of length 0, which Update treats as completed at once.
        if (e->row == previousRow && e->col == previousColumn)
            break; // no progress: the field loops here
        previousRow = e->row;
        previousColumn = e->col;
        const int32_t leg = linked != nullptr && onLink ? 1 : 0;
        // The field's target may lie several tiles away. The code below samples the straight line
        // to it and cuts the line short at the first tile where the field heads elsewhere.
        const Vector2 np = board->GetFlowTarget(routeId, leg, flying, e->get_X(), e->get_Y());
        Tile* next = board->GetTileAtPosition(np.x, np.y);
        const Vector2 toward(np.x - o.x, np.y - o.y);
        const float distance = Length(toward);
        // Also guards the division by distance below.
        if (distance > 0.0f)
        {
            // Samples lie a tenth of a tile apart: a tile width of 0.5 gives one every 0.05.
            const Vector2 step(toward.x / distance * 0.1f * tileWidth,
                               toward.y / distance * 0.1f * tileWidth);
            Vector2 v = step;
            while (Length(v) < distance)
            {
                const Vector2 k(o.x + v.x, o.y + v.y);
                Tile* m = board->GetTileAtPosition(k.x, k.y);
                // Off the board or on the route's end there is no turn left to look for, and next
                // stays the tile at the target.
                if (m == nullptr || m->isRouteEndpoint)
                    break;
                if (next != nullptr)
                {
                    const Vector2 flow =
                        board->GetFlowDirection(routeId, leg, flying, next->get_X(), next->get_Y());
                    // A zero direction at the target tile means the field leads no further from
                    // there, so the line to it is kept whole.
                    if (flow.x == 0.0f && flow.y == 0.0f)
                        break;
                }
                // A turn counts only close to the centre of m, on both axes, because the head
                // later runs from centre to centre. The starting tile is passed over, since its
                // own target is np.
                const Vector2 fromM = board->GetFlowTarget(routeId, leg, flying, m->get_X(), m->get_Y());
                if ((fromM.x != np.x || fromM.y != np.y) && std::fabs(m->get_X() - k.x) < kTurnTolerance &&
                    std::fabs(m->get_Y() - k.y) < kTurnTolerance)
                {
                    next = m; // the walk turns here
                    break;
                }
                v = Vector2(v.x + step.x, v.y + step.y);
            }
        }
        // pathTiles never receives a null, so the later reads of its items need no check.
        e = next;
        if (e == nullptr)
            break;
        // The next line is measured from the tile's centre.
        o = e->get_Position();
        pathTiles->Add(e);
    }
    segmentIndex = 0;
    UpdateSegmentDuration();
    depthOffset = kDepthOffset;
    trail = get_gameObject()->GetComponent<TavroEngine::TrailRenderer>();
    if (Object::op_Implicit(trail))
        trail->set_sortingOrder(kSortingOrder);
}

void RouteTrail::UpdateSegmentDuration()
{
    // A walk of one tile has no segment: it finishes at once.
    if (pathTiles == nullptr || segmentIndex + 1 >= pathTiles->get_Count())
    {
        finished = true;
        return;
    }
    const Vector2 from = pathTiles->get_Item(segmentIndex)->get_Position();
    const Vector2 to = pathTiles->get_Item(segmentIndex + 1)->get_Position();
    // Also sets the pace when Update enters a new segment, so a changed speed applies from the
    // next call.
    segmentDuration = Length(Vector2(to.x - from.x, to.y - from.y)) / speed;
}

void RouteTrail::Update()
{
    const float step = TavroEngine::Time::get_unscaledDeltaTime();
    // A set-up that failed (no board to walk) left no path: the trail ends.
    if (pathTiles == nullptr || segmentIndex + 1 >= pathTiles->get_Count())
        finished = true;
    // The flag may have been set just above, so a trail without a path starts its end delay in its
    // first frame. The head is made transparent instead of being switched off, because an inactive
    // object would stop getting the updates that count the delay down.
    if (finished)
    {
        if (Object::op_Implicit(sprite))
            sprite->SetColor(TavroEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
        endDelay -= step;
        if (endDelay < 0.0f)
            Object::Destroy(get_gameObject());
    }
    else
    {
        segmentElapsed += step;
        // A segment without length has duration 0 and counts as complete, which avoids dividing by
        // zero.
        const float p =
            segmentDuration > 0.0f ? std::clamp(segmentElapsed / segmentDuration, 0.0f, 1.0f) : 1.0f;
        const Vector2 from = pathTiles->get_Item(segmentIndex)->get_Position();
        const Vector2 to = pathTiles->get_Item(segmentIndex + 1)->get_Position();
        set_Position(to.x * p + from.x * (1.0f - p), to.y * p + from.y * (1.0f - p));
        if (p >= 1.0f)
        {
            // Only a segment that does not end at the last tile has a successor: with 3 tiles,
            // index 0 moves on to 1 and index 1 finishes.
            if (segmentIndex + 1 < pathTiles->get_Count() - 1)
            {
                ++segmentIndex;
                // The surplus goes into the next segment, so the pace stays even: 0.52 s spent on
                // a 0.5 s segment leaves 0.02 s. It has to be subtracted before
                // UpdateSegmentDuration overwrites the duration.
                segmentElapsed -= segmentDuration;
                UpdateSegmentDuration();
            }
            else
                finished = true;
        }
    }
    // The head covers the same ground per real second at any game speed, while the trail lasts 0.6
    // s at time scale 2 and shrinks to nothing at 0. The comparison saves setting an unchanged
    // value.
    const float length = kTrailTime * TavroEngine::Time::get_timeScale();
    if (Object::op_Implicit(trail) && trail->get_time() != length)
        trail->set_time(length);
}

namespace
{
pravik::FieldInfo kRouteTrailFields[] = {
    PRAVIK_FIELD(RouteTrail, pathTiles, pravik::kFieldPrivate),
    PRAVIK_FIELD(RouteTrail, segmentIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(RouteTrail, finished, pravik::kFieldPrivate),
    PRAVIK_FIELD(RouteTrail, endDelay, pravik::kFieldPrivate),
    PRAVIK_FIELD(RouteTrail, speed, pravik::kFieldPrivate),
    PRAVIK_FIELD(RouteTrail, trail, pravik::kFieldPrivate),
    PRAVIK_FIELD(RouteTrail, segmentDuration, pravik::kFieldPrivate),
    PRAVIK_FIELD(RouteTrail, segmentElapsed, pravik::kFieldPrivate),
};
// Spawn is the one static entry; the others need an instance.
pravik::MethodInfo kRouteTrailMethods[] = {
    PRAVIK_CTOR(RouteTrail, kPublicMethod),
    PRAVIK_METHOD(RouteTrail, Spawn, kStaticMethod),
    PRAVIK_METHOD(RouteTrail, Setup, kPublicMethod),
    PRAVIK_METHOD(RouteTrail, Build, kPublicMethod),
    PRAVIK_METHOD(RouteTrail, UpdateSegmentDuration, kPublicMethod),
    PRAVIK_METHOD(RouteTrail, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RouteTrail, {.image = kGameImage,
                                 .name = "RouteTrail",
                                 .fields = kRouteTrailFields,
                                 .methods = kRouteTrailMethods});

} // namespace game
