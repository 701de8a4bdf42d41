#include "game/battle/traps/WallLinkTraps.h"

#include <algorithm>
#include <vector>

#include "game/battle/board/Tile.h"
#include "game/battle/units/Unit.h"
#include "game/data/board/FieldManager.h"
#include "game/data/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/math/Quaternion.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;

void WallLinkTrap::Ctor()
{
    Trap::Ctor();
    passesChain = true;
    linkNumber = -1;
}

namespace
{
// The chain list last walked here: a chain asks "is this trap in the list
// yet?" at every step, and a scan of the list each time made a long chain
// quadratic. Each list followed gets a new serial, and the traps it holds
// carry it in `chainMark`; any other list (a relay's kept one) or a list
// changed elsewhere is read again first and its traps marked anew. Entries
// are compared by identity, as a list of engine objects compares them.
struct ChainMembers
{
    Trap::List<WallLinkTrap*>* list = nullptr; // held, so it is never a new list at an old address
    int32_t serial = 0;
    int32_t count = 0;
    WallLinkTrap* last = nullptr;
};
ChainMembers s_Chain;

// The list a chain started here walks with: it is cleared and used again by
// the next chain, so a chain allocates nothing once the list has grown to the
// longest chain's length. A relay that keeps the list for later gives it up
// (the next chain makes a new one), and a chain started while one is still
// walking takes a list of its own.
Trap::List<WallLinkTrap*>* s_Spare = nullptr;
bool s_SpareWalking = false;

Trap::List<WallLinkTrap*>* StartChain()
{
    if (s_Spare == nullptr)
        s_Spare = pravik::New<Trap::List<WallLinkTrap*>>();
    s_Spare->Clear();
    // A new serial even if the same list was followed last: the cleared list
    // must not match its old members' marks.
    s_Chain.list = s_Spare;
    ++s_Chain.serial;
    s_Chain.count = 0;
    s_Chain.last = nullptr;
    return s_Spare;
}

void KeptElsewhere(Trap::List<WallLinkTrap*>* visited)
{
    if (visited != nullptr && visited == s_Spare)
        s_Spare = nullptr;
}

[[gnu::noinline]] void FollowAnew(Trap::List<WallLinkTrap*>* visited)
{
    const int32_t count = visited->get_Count();
    s_Chain.list = visited;
    ++s_Chain.serial;
    for (WallLinkTrap* held : *visited)
        if (held != nullptr)
            held->chainMark = s_Chain.serial;
    s_Chain.count = count;
    s_Chain.last = count > 0 ? visited->get_Item(count - 1) : nullptr;
}

inline void Follow(Trap::List<WallLinkTrap*>* visited)
{
    const int32_t count = visited->get_Count();
    if (s_Chain.list != visited || s_Chain.count != count ||
        (count != 0 && s_Chain.last != visited->get_Item(count - 1)))
        FollowAnew(visited);
}

bool Holds(Trap::List<WallLinkTrap*>* visited, WallLinkTrap* trap)
{
    Follow(visited);
    return trap->chainMark == s_Chain.serial;
}

void Join(Trap::List<WallLinkTrap*>* visited, WallLinkTrap* trap)
{
    Follow(visited);
    visited->Add(trap);
    trap->chainMark = s_Chain.serial;
    ++s_Chain.count;
    s_Chain.last = trap;
}

// The trap as a linked one, or null. A chain asks this of every neighbour:
// the last class found to be a linked trap is known without the walk up its
// bases (classes never change their bases).
WallLinkTrap* AsLink(Trap* trap)
{
    static const pravik::ClassInfo* s_LinkClass = nullptr;
    if (trap == nullptr)
        return nullptr;
    const pravik::ClassInfo* klass = pravik::ToObject(trap)->GetClass();
    if (klass == s_LinkClass)
        return static_cast<WallLinkTrap*>(trap);
    auto* link = pravik::As<WallLinkTrap>(trap);
    if (link != nullptr)
        s_LinkClass = klass;
    return link;
}

// The linked traps of the board's wall cells, read again from the tiles
// whenever any board's cells or traps changed since: a chain asks four
// neighbours of every trap it reaches, and asking the tiles themselves
// (objects scattered over the heap) cost a cache miss or two each. Each
// linked trap on its own tile gets a number and, under it, a block of five:
// itself, then its linked neighbours left, right, below and above (null
// where none), so that a chain reads a trap's neighbours from one place.
// Whether a trap is still alive is asked when it is read.
struct LinkCells
{
    FieldManager* board = nullptr;
    uint32_t edits = 0;
    int32_t rows = 0, columns = 0;
    pravik::Array<WallLinkTrap*>* cells = nullptr;  // [row * columns + col]; null where none
    pravik::Array<WallLinkTrap*>* blocks = nullptr; // [number * kBlock + 0..4]
    int32_t count = 0;                              // numbered traps
};
LinkCells s_Links;
constexpr int32_t kBlock = 5;

// The neighbour steps in the walk's order.
constexpr int32_t kLinkRowSteps[4] = {0, 0, -1, 1};
constexpr int32_t kLinkColumnSteps[4] = {-1, 1, 0, 0};

[[gnu::noinline]] void ReadLinks(FieldManager* board)
{
    const int32_t rows = board->rows, columns = board->columns;
    const size_t count = size_t(rows) * size_t(columns);
    if (s_Links.cells == nullptr || s_Links.cells->Length() != count)
        s_Links.cells = pravik::Array<WallLinkTrap*>::New(count);
    WallLinkTrap** cells = s_Links.cells->Data();
    int32_t numbered = 0;
    for (int32_t r = 0; r < rows; ++r)
    {
        Trap::List<Tile*>* line = r < board->grid->get_Count() ? board->grid->get_Item(r) : nullptr;
        const int32_t length = line != nullptr ? std::min(line->get_Count(), columns) : 0;
        for (int32_t c = 0; c < columns; ++c)
        {
            Tile* tile = c < length ? line->get_Item(c) : nullptr;
            const bool wallTrap =
                tile != nullptr && tile->type == WallLinkTrap::kWallCell && tile->trap != nullptr;
            WallLinkTrap* link = wallTrap ? AsLink(tile->trap) : nullptr;
            cells[size_t(r) * size_t(columns) + size_t(c)] = link;
            if (link != nullptr && link->tile == tile)
                ++numbered;
        }
    }
    if (s_Links.blocks == nullptr || s_Links.blocks->Length() < size_t(numbered) * kBlock)
        s_Links.blocks = pravik::Array<WallLinkTrap*>::New(size_t(numbered) * kBlock);
    WallLinkTrap** blocks = s_Links.blocks->Data();
    int32_t number = 0;
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            WallLinkTrap* link = cells[size_t(r) * size_t(columns) + size_t(c)];
            if (link == nullptr || link->tile == nullptr || link->tile->row != r || link->tile->col != c)
                continue;
            link->linkNumber = number;
            WallLinkTrap** block = blocks + size_t(number++) * kBlock;
            block[0] = link;
            for (int32_t k = 0; k < 4; ++k)
            {
                const int32_t nr = r + kLinkRowSteps[k], nc = c + kLinkColumnSteps[k];
                block[1 + k] =
                    board->IsInsideGrid(nr, nc) ? cells[size_t(nr) * size_t(columns) + size_t(nc)] : nullptr;
            }
        }
    }
    s_Links.count = number;
    s_Links.board = board;
    s_Links.edits = FieldManager::trapCellEdits;
    s_Links.rows = rows;
    s_Links.columns = columns;
}

inline void CurrentLinks(FieldManager* board)
{
    if (s_Links.board != board || s_Links.edits != FieldManager::trapCellEdits || s_Links.cells == nullptr ||
        s_Links.rows != board->rows || s_Links.columns != board->columns)
        ReadLinks(board);
}

// The live linked trap in direction k of the cell, or null.
WallLinkTrap* LinkBeside(FieldManager* board, int32_t row, int32_t col, int32_t k)
{
    const int32_t nr = row + kLinkRowSteps[k], nc = col + kLinkColumnSteps[k];
    if (!board->IsInsideGrid(nr, nc))
        return nullptr;
    CurrentLinks(board);
    WallLinkTrap* link = s_Links.cells->Data()[size_t(nr) * size_t(board->columns) + size_t(nc)];
    return Object::op_Implicit(link) ? link : nullptr;
}

// The linked traps around the trap's cell, left, right, below, above. A
// strike on the way may change the board: the rest are then read afresh.
template <typename Visit> void VisitLinked(WallLinkTrap* from, Visit visit)
{
    FieldManager* board = FieldManager::Instance;
    Tile* tile = from->tile;
    if (tile == nullptr || !Object::op_Implicit(board) || board->grid == nullptr)
        return;
    CurrentLinks(board);
    const uint32_t edits = s_Links.edits;
    const int32_t number = from->linkNumber;
    WallLinkTrap** block =
        number >= 0 && number < s_Links.count ? s_Links.blocks->Data() + size_t(number) * kBlock : nullptr;
    if (block != nullptr && block[0] != from)
        block = nullptr;
    for (int32_t k = 0; k < 4; ++k)
    {
        WallLinkTrap* link = nullptr;
        if (block != nullptr && s_Links.edits == edits && s_Links.board == board)
        {
            link = block[1 + k];
            link = Object::op_Implicit(link) ? link : nullptr;
        }
        else
        {
            link = LinkBeside(board, tile->row, tile->col, k);
        }
        if (link != nullptr)
            visit(link);
    }
}
} // namespace

Trap::List<WallLinkTrap*>* WallLinkTrap::GetLinkedNeighbours()
{
    auto* linked = pravik::New<List<WallLinkTrap*>>();
    VisitLinked(this, [&](WallLinkTrap* link) { linked->Add(link); });
    return linked;
}

void WallLinkTrap::Start()
{
    Trap::Start();
    UpdateLinkShape();
    for (WallLinkTrap* link : *GetLinkedNeighbours())
        link->UpdateLinkShape();
}

bool WallLinkTrap::PropagateChain(List<WallLinkTrap*>* visited)
{
    // Set while this call walks the spare list; cleared however the walk ends.
    struct SpareWalk
    {
        bool held = false;
        ~SpareWalk()
        {
            if (held)
                s_SpareWalking = false;
        }
    } spareWalk;
    if (visited == nullptr && s_SpareWalking)
        visited = pravik::New<List<WallLinkTrap*>>();
    else if (visited == nullptr)
    {
        visited = StartChain();
        s_SpareWalking = spareWalk.held = true;
    }
    if (Holds(visited, this))
        return false;
    Join(visited, this);
    if (!passesChain)
        return true;
    VisitLinked(this,
                [&](WallLinkTrap* link)
                {
                    if (!Holds(visited, link))
                        link->PropagateChain(visited);
                });
    return true;
}

void WallTriggerTrap::OnPositionInput(Vector2)
{
    if (get_IsReady())
        Fire();
}

void WallTriggerTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    PropagateChain(nullptr);
}

bool WallPressTrap::PropagateChain(List<WallLinkTrap*>* visited)
{
    if (!WallLinkTrap::PropagateChain(visited))
        return false;
    OnPositionInput(Vector2(0.0f, 0.0f));
    return true;
}

void WallPressTrap::OnPositionInput(Vector2)
{
    if (isActivating || disableTimer > 0.0f)
        return;
    PlayAnimation(kIdleClip);
    isReady = true;
    if (get_IsReady())
        Fire();
    wear = std::min(wear + (damageBonus - wear) * kWearShare, damageBonus);
}

void WallPressTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    const float damage = GetStrikeDamage();
    for (Unit* unit : *GetTargetsInArea())
    {
        unit->TakeDamage(0, 0, sourceKind, damage);
        const Vector2 at = unit->get_Position();
        DungeonDecorator::SpawnDebris(at.x, at.y, 0.0f, 360.0f);
        DungeonDecorator::SpawnBloodSplat(at);
    }
}

void WallPressTrap::Update()
{
    Trap::Update();
    if (disableTimer > 0.0f || !(wear > 0.0f))
        return;
    wearClock += TavroEngine::Time::get_deltaTime();
    if (wearClock >= 1.0f)
    {
        wear = std::max(0.0f, wear - kRecovery);
        wearClock = 0.0f;
    }
}

bool WallRelayTrap::PropagateChain(List<WallLinkTrap*>* visited)
{
    if (!busy)
    {
        KeptElsewhere(visited);
        pendingVisited = visited;
        StartCoroutine(System::String::New(kRelayRoutine));
    }
    return true;
}

void WallRelayTrap::PassOn()
{
    WallLinkTrap::PropagateChain(pendingVisited);
}

pravik::Routine WallRelayTrap::RelayRoutine()
{
    busy = true;
    PlayAnimation(kActivationClip);
    co_yield pravik::New<TavroEngine::WaitForSeconds>(kRelayDelay);
    // Only now does the relay join the chain's list: a chain arriving again
    // while it waited was absorbed by `busy`.
    WallLinkTrap::PropagateChain(pendingVisited);
    PlayAnimation(kIdleClip);
    busy = false;
}

void WallConnectorTrap::UpdateLinkShape()
{
    FieldManager* board = FieldManager::Instance;
    const int32_t mask = Object::op_Implicit(board) && tile != nullptr
                             ? board->GetSameTrapMask(tile->row, tile->col, pravik::ClassOf<WallLinkTrap>())
                             : 0;
    linkShape = 0;
    linkTurns = 0;
    for (int32_t i = 0; i < 5 && linkShape == 0; ++i)
        for (int32_t j = 0; j < 4; ++j)
        {
            const int32_t turned = GameGlobals::RotateMask4(kPatterns[i], j);
            if ((mask & turned) == turned)
            {
                linkShape = 5 - i;
                linkTurns = j;
                break;
            }
        }
    CachedTransform()->set_localRotation(
        TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, 90.0f * float(linkTurns)));
    // The shape's own picture, where the art has one.
    System::String* clipName = System::String::Format(kShapeClipFormat, linkShape);
    if (Object::op_Implicit(animator) && Object::op_Implicit(animator->GetLibrary()) &&
        animator->GetLibrary()->FindClip(clipName) != nullptr)
        animator->PlayByName(clipName);
}

bool WallConnectorTrap::PropagateChain(List<WallLinkTrap*>* visited)
{
    if (!WallLinkTrap::PropagateChain(visited))
        return false;
    PlayAnimation(kActivationClip);
    return true;
}

namespace
{
constexpr uint16_t kRunField = pravik::kFieldPrivate;
pravik::FieldInfo kLinkFields[] = {
    PRAVIK_FIELD(WallLinkTrap, passesChain, pravik::kFieldPublic),
    PRAVIK_FIELD(WallLinkTrap, chainMark, kRunField),
    PRAVIK_FIELD(WallLinkTrap, linkNumber, kRunField),
};
pravik::MethodInfo kLinkMethods[] = {
    PRAVIK_CTOR(WallLinkTrap, kPublicMethod),
    PRAVIK_METHOD(WallLinkTrap, Start, kVirtualMethod),
    PRAVIK_METHOD(WallLinkTrap, UpdateLinkShape, kVirtualMethod),
    PRAVIK_METHOD(WallLinkTrap, PropagateChain, kVirtualMethod),
    PRAVIK_METHOD(WallLinkTrap, GetLinkedNeighbours, kPublicMethod),
};
pravik::MethodInfo kTriggerMethods[] = {
    PRAVIK_CTOR(WallTriggerTrap, kPublicMethod),
    PRAVIK_METHOD(WallTriggerTrap, OnPositionInput, kVirtualMethod),
    PRAVIK_METHOD(WallTriggerTrap, OnAnimationEvent, kVirtualMethod),
};
pravik::FieldInfo kPressFields[] = {
    PRAVIK_FIELD(WallPressTrap, wear, kRunField),
    PRAVIK_FIELD(WallPressTrap, wearClock, kRunField),
};
pravik::MethodInfo kPressMethods[] = {
    PRAVIK_CTOR(WallPressTrap, kPublicMethod),
    PRAVIK_METHOD(WallPressTrap, Update, kVirtualMethod),
    PRAVIK_METHOD(WallPressTrap, OnPositionInput, kVirtualMethod),
    PRAVIK_METHOD(WallPressTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(WallPressTrap, PropagateChain, kVirtualMethod),
    PRAVIK_METHOD(WallPressTrap, GetStrikeDamage, kPublicMethod),
};
pravik::FieldInfo kRelayFields[] = {
    PRAVIK_FIELD(WallRelayTrap, busy, kRunField),
    PRAVIK_FIELD(WallRelayTrap, pendingVisited, kRunField),
};
pravik::MethodInfo kRelayMethods[] = {
    PRAVIK_CTOR(WallRelayTrap, kPublicMethod),
    PRAVIK_METHOD(WallRelayTrap, PropagateChain, kVirtualMethod),
    PRAVIK_METHOD(WallRelayTrap, PassOn, kPublicMethod),
    PRAVIK_METHOD(WallRelayTrap, RelayRoutine, kPrivateMethod),
};
pravik::FieldInfo kConnectorFields[] = {
    PRAVIK_FIELD(WallConnectorTrap, linkShape, kRunField),
    PRAVIK_FIELD(WallConnectorTrap, linkTurns, kRunField),
};
pravik::MethodInfo kConnectorMethods[] = {
    PRAVIK_CTOR(WallConnectorTrap, kPublicMethod),
    PRAVIK_METHOD(WallConnectorTrap, UpdateLinkShape, kVirtualMethod),
    PRAVIK_METHOD(WallConnectorTrap, PropagateChain, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(WallLinkTrap, {.image = kGameImage,
                                   .name = "WallLinkTrap",
                                   .fields = kLinkFields,
                                   .methods = kLinkMethods});
PRAVIK_DEFINE_CLASS(WallTriggerTrap,
                    {.image = kGameImage, .name = "WallTriggerTrap", .methods = kTriggerMethods});
PRAVIK_DEFINE_CLASS(WallPressTrap, {.image = kGameImage,
                                    .name = "WallPressTrap",
                                    .fields = kPressFields,
                                    .methods = kPressMethods});
PRAVIK_DEFINE_CLASS(WallRelayTrap, {.image = kGameImage,
                                    .name = "WallRelayTrap",
                                    .fields = kRelayFields,
                                    .methods = kRelayMethods});
PRAVIK_DEFINE_CLASS(WallConnectorTrap, {.image = kGameImage,
                                        .name = "WallConnectorTrap",
                                        .fields = kConnectorFields,
                                        .methods = kConnectorMethods});

} // namespace game
