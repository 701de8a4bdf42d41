#include "game/traps/WallLinkTraps.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/units/Unit.h"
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
// carry it in `chainMark` (and the board's copy of the linked traps beside
// them, see LinkCells); any other list (a relay's kept one) or a list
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

// What a chain does on reaching a trap of the board's copy, by its class.
enum class ChainRole : uint8_t
{
    kPass,      // joins and passes it on
    kStrike,    // a press: strikes once the chain has gone on past it
    kFlash,     // a connector: flashes once the chain has gone on past it
    kOwnAnswer, // any other class answers the chain itself
};

// The linked traps of the board's wall cells, read again from the tiles
// whenever any board's cells or traps changed since: a chain asks four
// neighbours of every trap it reaches, and asking the tiles themselves
// (objects scattered over the heap) cost a cache miss or two each. Each
// linked trap on its own tile gets a number and, under it, a block of five:
// itself, then its linked neighbours left, right, below and above (null
// where none), so that a chain reads a trap's neighbours from one place.
// Beside the blocks, by number: the neighbours' own numbers, the trap's
// `chainMark` (kept equal to it, so that a chain asks whether a neighbour
// has joined without reading the neighbour) and what the chain does there.
// Whether a trap is still alive is asked when it is read.
struct LinkCells
{
    FieldManager* board = nullptr;
    uint32_t edits = 0;
    int32_t rows = 0, columns = 0;
    pravik::Array<WallLinkTrap*>* cells = nullptr;  // [row * columns + col]; null where none
    pravik::Array<WallLinkTrap*>* blocks = nullptr; // [number * kBlock + 0..4]
    int32_t count = 0;                              // numbered traps
    std::vector<int32_t> near;                      // [number * 4 + k]: kNoLink, kUnnumbered or a number
    std::vector<int32_t> marks;                     // [number]: its trap's chainMark
    std::vector<ChainRole> roles;                   // [number]
    std::vector<uint8_t> linkMasks;                 // [number]: bit k where a neighbour is in direction k
    std::vector<Tile*> tiles;                       // [number]: its own tile
};
LinkCells s_Links;
constexpr int32_t kBlock = 5;
constexpr int32_t kNoLink = -1;
// A linked trap in the cell whose own tile is another: asked as it is.
constexpr int32_t kUnnumbered = -2;

// The neighbour steps in the walk's order.
constexpr int32_t kLinkRowSteps[4] = {0, 0, -1, 1};
constexpr int32_t kLinkColumnSteps[4] = {-1, 1, 0, 0};

// The trap's number in the current copy, or -1.
inline int32_t NumberOf(WallLinkTrap* trap)
{
    const int32_t number = trap->linkNumber;
    return number >= 0 && number < s_Links.count && s_Links.blocks->Data()[size_t(number) * kBlock] == trap
               ? number
               : -1;
}

inline void Mark(WallLinkTrap* trap, int32_t serial)
{
    trap->chainMark = serial;
    const int32_t number = NumberOf(trap);
    if (number >= 0)
        s_Links.marks[size_t(number)] = serial;
}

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
            Mark(held, s_Chain.serial);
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

// The list must have been followed.
inline void JoinFollowed(Trap::List<WallLinkTrap*>* visited, WallLinkTrap* trap)
{
    visited->Add(trap);
    ++s_Chain.count;
    s_Chain.last = trap;
}

void Join(Trap::List<WallLinkTrap*>* visited, WallLinkTrap* trap)
{
    Follow(visited);
    JoinFollowed(visited, trap);
    Mark(trap, s_Chain.serial);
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

ChainRole RoleOf(WallLinkTrap* link)
{
    const pravik::ClassInfo* klass = pravik::ToObject(link)->GetClass();
    if (klass == pravik::ClassOf<WallLinkTrap>() || klass == pravik::ClassOf<WallTriggerTrap>())
        return ChainRole::kPass;
    if (klass == pravik::ClassOf<WallPressTrap>())
        return ChainRole::kStrike;
    if (klass == pravik::ClassOf<WallConnectorTrap>())
        return ChainRole::kFlash;
    return ChainRole::kOwnAnswer;
}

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
    s_Links.marks.resize(size_t(numbered));
    s_Links.roles.resize(size_t(numbered));
    s_Links.tiles.resize(size_t(numbered));
    s_Links.linkMasks.resize(size_t(numbered));
    int32_t number = 0;
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            WallLinkTrap* link = cells[size_t(r) * size_t(columns) + size_t(c)];
            if (link == nullptr || link->tile == nullptr || link->tile->row != r || link->tile->col != c)
                continue;
            s_Links.marks[size_t(number)] = link->chainMark;
            s_Links.roles[size_t(number)] = RoleOf(link);
            s_Links.tiles[size_t(number)] = link->tile;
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
    // Numbered only now, every neighbour's number is known. A trap numbered
    // on an earlier copy keeps a stale number: it must match its block.
    s_Links.count = number;
    s_Links.near.resize(size_t(number) * 4);
    for (int32_t n = 0; n < number; ++n)
    {
        uint8_t mask = 0;
        for (int32_t k = 0; k < 4; ++k)
        {
            WallLinkTrap* link = blocks[size_t(n) * kBlock + 1 + size_t(k)];
            const int32_t linked = link != nullptr ? NumberOf(link) : kNoLink;
            s_Links.near[size_t(n) * 4 + size_t(k)] = link != nullptr && linked < 0 ? kUnnumbered : linked;
            if (link != nullptr)
                mask |= uint8_t(1u << k);
        }
        s_Links.linkMasks[size_t(n)] = mask;
    }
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

// A trap the chain has reached and whose neighbours it is going through.
// `number` is its number in the copy read as it was reached (`edits`), or
// -1 when its neighbours are asked of the board cell by cell.
struct ChainStep
{
    WallLinkTrap* trap;
    FieldManager* board;
    Tile* tile;
    uint32_t edits;
    int32_t number;
    int32_t next;   // the neighbour asked next, 4 when done
    ChainRole role; // what it does once the chain has gone on past it (its class's, so it keeps)
};
// The steps of the chains walking now; a chain started from within another
// (by a strike) walks above the older one's steps.
// Grown by hand and never shrunk: a push is a store and a count, which
// the vector's out-of-line growth path kept from being.
struct ChainSteps
{
    std::unique_ptr<ChainStep[]> data;
    size_t size = 0;
    size_t capacity = 0;

    ChainStep& back() { return data[size - 1]; }
    [[gnu::noinline]] void Grow()
    {
        const size_t grown = capacity < 64 ? 64 : capacity * 2;
        auto moved = std::make_unique<ChainStep[]>(grown);
        std::copy(data.get(), data.get() + size, moved.get());
        data = std::move(moved);
        capacity = grown;
    }
    ChainStep& emplace_back()
    {
        if (size == capacity)
            Grow();
        return data[size++];
    }
};
ChainSteps s_Steps;

// Written member by member: a step built whole and copied in was read back
// wider than it was written, which stalled every step.
inline void Push(WallLinkTrap* trap, FieldManager* board, Tile* tile, uint32_t edits, int32_t number,
                 int32_t next, ChainRole role = ChainRole::kPass)
{
    ChainStep& step = s_Steps.emplace_back();
    step.trap = trap;
    step.board = board;
    step.tile = tile;
    step.edits = edits;
    step.number = number;
    step.next = next;
    step.role = role;
}

void Reach(WallLinkTrap* trap)
{
    FieldManager* board = FieldManager::Instance;
    Tile* tile = trap->tile;
    if (tile == nullptr || !Object::op_Implicit(board) || board->grid == nullptr)
    {
        Push(trap, board, tile, 0, -1, 4);
        return;
    }
    CurrentLinks(board);
    Push(trap, board, tile, s_Links.edits, NumberOf(trap), 0);
}

// What the trap does once the chain has gone on past it.
inline void AfterPassing(WallLinkTrap* trap, ChainRole role)
{
    if (role == ChainRole::kStrike)
        static_cast<WallPressTrap*>(trap)->WallPressTrap::OnPositionInput(Vector2(0.0f, 0.0f));
    else if (role == ChainRole::kFlash)
        trap->PlayAnimation(Trap::kActivationClip);
}

// Walks on from `from`, already in the list, depth-first to every linked
// trap not yet in it: left, right, below, above from each. Each trap joins
// as the chain reaches it and strikes or flashes once the chain has been
// through all of its neighbours, as its own PropagateChain would; a trap of
// any other class is handed the chain through its own. Those calls, strikes
// and flashes may start other chains or change the board, so the list is
// followed again after each, and a copy read again since a step began is
// asked cell by cell for the rest of that step's neighbours.
void WalkOn(WallLinkTrap* from, Trap::List<WallLinkTrap*>* visited)
{
    const size_t base = s_Steps.size;
    struct Unwind
    {
        size_t base;
        ~Unwind() { s_Steps.size = base; }
    } unwind{base};
    Reach(from);
    while (s_Steps.size > base)
    {
        ChainStep& step = s_Steps.back();
        WallLinkTrap* link = nullptr;
        int32_t linked = -1;
        // Whether the copy this step began on still stands; only a call out
        // of the walk can read a new one, and none is made while it looks.
        const bool onCopy = step.number >= 0 && s_Links.edits == step.edits && s_Links.board == step.board;
        while (step.next < 4 && link == nullptr)
        {
            int32_t k = step.next;
            if (onCopy)
            {
                // Only the directions that hold a trap.
                const uint32_t ahead = uint32_t(s_Links.linkMasks[size_t(step.number)]) >> k;
                if (ahead == 0)
                {
                    step.next = 4;
                    break;
                }
                k += std::countr_zero(ahead);
                step.next = k + 1;
                linked = s_Links.near[size_t(step.number) * 4 + size_t(k)];
                if (linked >= 0)
                {
                    if (s_Links.marks[size_t(linked)] == s_Chain.serial)
                        continue;
                    link = s_Links.blocks->Data()[size_t(linked) * kBlock];
                }
                else if (linked == kUnnumbered)
                    link = s_Links.blocks->Data()[size_t(step.number) * kBlock + 1 + size_t(k)];
            }
            else
            {
                step.next = k + 1;
                linked = -1;
                link = LinkBeside(step.board, step.tile->row, step.tile->col, k);
            }
            if (!Object::op_Implicit(link) || (linked < 0 && Holds(visited, link)))
                link = nullptr;
        }
        if (link == nullptr)
        {
            WallLinkTrap* done = step.trap;
            const ChainRole role = step.role;
            --s_Steps.size;
            // The first trap's own PropagateChain answers for it; one that
            // only passes the chain on runs nothing here.
            if (s_Steps.size > base && role != ChainRole::kPass)
            {
                AfterPassing(done, role);
                Follow(visited);
            }
            continue;
        }
        const ChainRole role = linked >= 0 ? s_Links.roles[size_t(linked)] : ChainRole::kOwnAnswer;
        if (role == ChainRole::kOwnAnswer)
        {
            link->PropagateChain(visited);
            Follow(visited);
            continue;
        }
        JoinFollowed(visited, link);
        link->chainMark = s_Chain.serial;
        s_Links.marks[size_t(linked)] = s_Chain.serial;
        if (link->passesChain)
        {
            // Nothing has run since this step began: the board and its copy
            // are the ones the step reads.
            FieldManager* board = step.board;
            const uint32_t edits = step.edits;
            Tile* tile = s_Links.tiles[size_t(linked)];
            Push(link, board, tile, edits, linked, tile != nullptr ? 0 : 4, role);
        }
        else
        {
            AfterPassing(link, role);
            Follow(visited);
        }
    }
}
} // namespace

Trap::List<WallLinkTrap*>* WallLinkTrap::GetLinkedNeighbours()
{
    auto* linked = pravik::New<List<WallLinkTrap*>>();
    FieldManager* board = FieldManager::Instance;
    if (tile == nullptr || !Object::op_Implicit(board) || board->grid == nullptr)
        return linked;
    for (int32_t k = 0; k < 4; ++k)
        if (WallLinkTrap* link = LinkBeside(board, tile->row, tile->col, k))
            linked->Add(link);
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
    WalkOn(this, visited);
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
pravik::FieldInfo kWallLinkTrapsLinkFields[] = {
    PRAVIK_FIELD(WallLinkTrap, passesChain, pravik::kFieldPublic),
    PRAVIK_FIELD(WallLinkTrap, chainMark, kRunField),
    PRAVIK_FIELD(WallLinkTrap, linkNumber, kRunField),
};
pravik::MethodInfo kWallLinkTrapsLinkMethods[] = {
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
                                   .fields = kWallLinkTrapsLinkFields,
                                   .methods = kWallLinkTrapsLinkMethods});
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
