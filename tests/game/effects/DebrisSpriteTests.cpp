// The debris piece's 2.5-D simulation on a real board: friction, the bounce
// off wall cells, height under gravity with landing and sinking into pits,
// the settling decay, fades, the launch reset and the single return to the
// effects pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "game/board/FieldManager.h"
#include "game/effects/DebrisSprite.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/units/UnitScene.h"

namespace DebrisSpriteTests
{
namespace
{
using game::DebrisSprite;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Row 1 (the middle line): floor at columns 1-2, a wall at 3, a pit at 4.
const std::vector<std::string> kRoom = {"111111", "100121", "100001", "111111"};
// A step that float arithmetic takes exactly.
constexpr float kExactStep = 1.0f / 64.0f;

// A square of 0.2 units around the origin: the corners lie at -0.1 and 0.1, and both bounds hold
// the centre followed by the full size.
game::px2dSpriteRecord* Quad()
{
    auto* record = pravik::New<game::px2dSpriteRecord>();
    record->spriteName = System::String::New("piece");
    record->vertexPositions = pravik::Array<Vector3>::New(
        {Vector3(-0.1f, -0.1f, 0), Vector3(0.1f, -0.1f, 0), Vector3(-0.1f, 0.1f, 0), Vector3(0.1f, 0.1f, 0)});
    record->vertexUvs =
        pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    record->trimmedBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
    record->fullBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
    record->unitsPerTexel = Vector2(0.01f, 0.01f);
    record->vertexNormals = pravik::Array<Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    record->triangleIndices = game::px2dSpriteRecord::NewQuadIndices();
    return record;
}

// Gives each test a fresh board made from kRoom and a collection with a single sprite. Pieces are
// stepped by hand one at a time, so a second piece on the board stands still unless the test steps
// it too.
class Debris : public UnitScene
{
protected:
    void SetUp() override
    {
        UnitScene::SetUp();
        // A fatal failure here ends SetUp and makes gtest skip the test body, so no piece is
        // launched without a board.
        ASSERT_TRUE(BuildBoard(kRoom));
        m_Collection = MakeGameObject("Collection")->AddComponent<game::px2dSpriteCollectionData>();
        m_Collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New({Quad()});
        m_Collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
        m_Collection->collectionName = System::String::New("debris art");
        m_Collection->formatVersion = 3;
    }

    // A drawn piece with an animator, on the board's root like the pool's pieces.
    TavroEngine::GameObject* MakePiece(const char* name)
    {
        TavroEngine::GameObject* piece = MakeGameObject(name);
        piece->AddComponent<TavroEngine::MeshFilter>();
        piece->AddComponent<TavroEngine::MeshRenderer>();
        auto* drawn = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(piece, m_Collection, 0);
        auto* debris = piece->AddComponent<DebrisSprite>();
        debris->sprite = drawn;
        debris->animator = piece->AddComponent<game::px2dSpriteAnimator>();
        return piece;
    }
    // Places the piece before launching it. Launch clears gravity, height, spin, friction and
    // settling, so a test has to set those after this call, not before it.
    DebrisSprite* Piece(float x, float y, Vector2 velocity = Vector2::get_zero())
    {
        auto* debris = MakePiece("Debris")->GetComponent<DebrisSprite>();
        debris->set_Position(x, y);
        debris->Launch(velocity);
        return debris;
    }
    // One frame of the piece alone.
    void Step(DebrisSprite* piece, float seconds = kStep)
    {
        // The clock moves first, so that the piece's Update reads this step's length as its delta
        // time.
        AdvanceClock(seconds);
        piece->Update();
        // The delayed calls run after the piece's Update, so a call that comes due in this step
        // finds the piece where it has already moved to.
        m_Calls->Update(kDelayedCallFixedTime);
        EndFrame();
    }
    // Rows count upwards from the last string of kRoom: the wall and the pit of the second string
    // are at row 2, and row 1 is the open floor of the third string.
    static Vector2 Centre(int32_t row, int32_t col) { return game::FieldManager::GetCellCenter(row, col); }
    // Reads x alone, which stands for the whole scale in these tests.
    static float Scale(DebrisSprite* piece) { return piece->sprite->GetScale().x; }
    static float Alpha(DebrisSprite* piece) { return piece->sprite->GetColor().a; }

    game::px2dSpriteCollectionData* m_Collection = nullptr;
};

// A cell is 0.24 units wide, so a wall begins 0.12 from its centre. The default step of 0.02 s at
// speed 1 takes the piece from 0.13 to 0.11, inside the wall. It is put back to 0.52 of a cell,
// 0.52 * 0.24 = 0.1248, and its speed becomes 1 * -0.2.
TEST_F(Debris, APieceSlidingIntoAWallCellStopsJustShortOfItAndBouncesBackAFifth)
{
    const Vector2 wall = Centre(2, 3);
    DebrisSprite* piece = Piece(wall.x - 0.13f, wall.y, Vector2(1.0f, 0.0f));
    Step(piece);
    EXPECT_NEAR(piece->get_Position().x, wall.x - 0.1248f, 1e-5f);
    EXPECT_FLOAT_EQ(piece->get_Position().y, wall.y);
    EXPECT_FLOAT_EQ(piece->velocity.x, -0.2f);
    EXPECT_FLOAT_EQ(piece->velocity.y, 0.0f);

    // From below, it lands 0.52 of a cell under the wall's centre.
    DebrisSprite* rising = Piece(wall.x, wall.y - 0.13f, Vector2(0.0f, 2.0f));
    // At speed 2 the step covers 0.04, from 0.13 to 0.09 below the centre, so the deeper entry
    // still ends at the same 0.1248.
    Step(rising);
    EXPECT_NEAR(rising->get_Position().y, wall.y - 0.1248f, 1e-5f);
    EXPECT_FLOAT_EQ(rising->velocity.y, -0.4f);
}

// The axis of a bounce is the one with the larger offset from the cell's centre. Here the two are
// equal, and the tie goes to y: x keeps its offset of 0.0625 while y is pushed out to 0.1248.
TEST_F(Debris, AHitExactlyOnTheWallCellsDiagonalBouncesOnY)
{
    const Vector2 wall = Centre(2, 3);
    // Both offsets are 1/16 after a step of 1/64 s at speed 1: exact in floats.
    DebrisSprite* piece = Piece(wall.x - 0.0625f, wall.y - 0.0625f - kExactStep, Vector2(0.0f, 1.0f));
    AdvanceClock(kExactStep);
    // If the clock rounded the step, the offsets would differ slightly and the test would no
    // longer be about a tie, so it ends here.
    ASSERT_EQ(TavroEngine::Time::get_deltaTime(), kExactStep);
    piece->Update();
    EXPECT_FLOAT_EQ(piece->get_Position().x, wall.x - 0.0625f) << "x untouched";
    EXPECT_NEAR(piece->get_Position().y, wall.y - 0.1248f, 1e-5f);
    EXPECT_FLOAT_EQ(piece->velocity.y, -0.2f);
}

// All three pieces move on by speed times step, 0.02 at speed 1. The pit does not stop its piece,
// and without gravity the piece does not sink either.
TEST_F(Debris, FloorAndPitCellsAndPointsOffTheBoardDoNotBounce)
{
    const Vector2 floor = Centre(2, 2), pit = Centre(2, 4);
    DebrisSprite* onFloor = Piece(floor.x - 0.1f, floor.y, Vector2(1.0f, 0.0f));
    Step(onFloor);
    EXPECT_NEAR(onFloor->get_Position().x, floor.x - 0.08f, 1e-5f);
    EXPECT_FLOAT_EQ(onFloor->velocity.x, 1.0f);
    DebrisSprite* overPit = Piece(pit.x - 0.1f, pit.y, Vector2(1.0f, 0.0f));
    Step(overPit);
    EXPECT_NEAR(overPit->get_Position().x, pit.x - 0.08f, 1e-5f);
    // This point lies outside the board, where there is no cell to bounce off.
    DebrisSprite* away = Piece(-1.0f, -1.0f, Vector2(1.0f, 1.0f));
    Step(away);
    EXPECT_NEAR(away->get_Position().x, -0.98f, 1e-5f);
    EXPECT_FLOAT_EQ(away->velocity.x, 1.0f);
}

TEST_F(Debris, APieceMeetsTheWallsAsTheyStandEachFrame)
{
    // A floor cell turned solid after the piece's first frame stops it.
    const Vector2 floor = Centre(2, 2), wall = Centre(2, 3);
    // The piece starts in column 1, whose right edge is 0.12 left of the next cell's centre, and
    // after one step at 0.27 it is still in that column.
    DebrisSprite* piece = Piece(floor.x - 0.29f, floor.y, Vector2(1.0f, 0.0f));
    Step(piece);
    EXPECT_NEAR(piece->get_Position().x, floor.x - 0.27f, 1e-5f);
    // The flag is changed on the tile itself, with no call to the board or the piece. A copy of
    // the walls kept from the first frame would miss it.
    m_Board->GetTile(2, 2)->walkable = false;
    // The long step carries the piece from 0.27 to 0.07 left of the centre, inside the cell that
    // is now solid, so it is put back to 0.1248.
    Step(piece, 0.2f);
    EXPECT_NEAR(piece->get_Position().x, floor.x - 0.1248f, 1e-5f);
    EXPECT_FLOAT_EQ(piece->velocity.x, -0.2f);

    // A wall made walkable lets the next piece through.
    m_Board->GetTile(2, 3)->walkable = true;
    DebrisSprite* through = Piece(wall.x - 0.13f, wall.y, Vector2(1.0f, 0.0f));
    Step(through);
    EXPECT_NEAR(through->get_Position().x, wall.x - 0.11f, 1e-5f);
    EXPECT_FLOAT_EQ(through->velocity.x, 1.0f);

    // A wall tile set into a second cell bounces a piece off its own place.
    game::Tile* moved = m_Board->GetTile(3, 2);
    // Cell (2, 3) now yields a tile that gives its place as row 3, which separates the cell a
    // piece is in from the place the tile says it has.
    m_Board->SetTile(2, 3, moved, false);
    m_Board->SetTile(3, 2, moved, false);
    m_Board->GetTile(2, 3)->walkable = false;
    ASSERT_EQ(moved->get_Row(), 3);
    // The step ends 0.11 left of the centre of (2, 3). Seen from the tile's own centre, one cell
    // of 0.24 up and one to the left, that is 0.13 to the right and 0.24 below. The y offset is
    // larger, so the bounce is on y.
    DebrisSprite* beside = Piece(wall.x - 0.13f, wall.y, Vector2(1.0f, 0.0f));
    Step(beside);
    // Its own centre lies a cell up and half a cell left: the bounce is on
    // y, to just below it, and the slide along x goes on.
    const Vector2 own = Centre(3, 2);
    EXPECT_NEAR(beside->get_Position().y, own.y - 0.1248f, 1e-5f);
    EXPECT_NEAR(beside->get_Position().x, wall.x - 0.11f, 1e-5f);
    EXPECT_FLOAT_EQ(beside->velocity.x, 1.0f);
}

// Friction 10 takes 10 * 0.02 = 0.2 off the speed in a step. The first step leaves 0.3 - 0.2 =
// 0.1. The second would give -0.1, but the speed is held at 0, so the third step does not move the
// piece.
TEST_F(Debris, FrictionSlowsAPieceToRestAndNeverTurnsItBack)
{
    const Vector2 floor = Centre(1, 1);
    DebrisSprite* piece = Piece(floor.x, floor.y, Vector2(0.0f, 0.3f));
    piece->friction = 10.0f;
    Step(piece);
    EXPECT_NEAR(piece->velocity.y, 0.1f, 1e-5f);
    Step(piece);
    EXPECT_EQ(piece->velocity.y, 0.0f);
    const Vector2 rest = piece->get_Position();
    Step(piece);
    EXPECT_EQ(piece->get_Position().y, rest.y);
}

// A frame's friction keeps the direction exactly as the normalised velocity
// gives it, to the last bit (replays depend on it), for any speed: below
// the normalising threshold, at it, slowing and stopping.
TEST_F(Debris, FrictionKeepsTheNormalisedDirectionToTheBit)
{
    // With (0.01, 0.02) the speed is about 0.022 and friction 5 takes off 0.1, so that row stops.
    // The rows without friction show that normalising and scaling back is done even when nothing
    // is lost.
    struct Row
    {
        Vector2 velocity;
        float friction;
    } rows[] = {
        {Vector2(0.3f, -0.7f), 1.0f},    {Vector2(-1.9f, 0.45f), 0.3f}, {Vector2(1e-7f, 1e-6f), 0.0f},
        {Vector2(1e-5f, 0.0f), 0.0f},    {Vector2(0.01f, 0.02f), 5.0f}, {Vector2(2.4f, 0.7f), 0.0f},
        {Vector2(-0.33f, -0.21f), 2.5f}, {Vector2(0.0f, 0.0f), 1.0f},
    };
    const Vector2 floor = Centre(2, 2);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << row.velocity.x << ", " << row.velocity.y << " at " << row.friction);
        DebrisSprite* piece = Piece(floor.x, floor.y, row.velocity);
        piece->friction = row.friction;
        AdvanceClock(kStep);
        // Read back from the clock instead of using kStep, since a difference in the last bit of
        // the time would show in the comparison.
        const float dt = TavroEngine::Time::get_deltaTime();
        // The order of the arithmetic matters: normalise, clamp the reduced speed, then multiply.
        // A formula that is equal on paper, such as scaling the velocity by a ratio, can round
        // differently.
        const Vector2 expected =
            row.velocity.get_normalized() *
            std::clamp(row.velocity.get_magnitude() - row.friction * dt, 0.0f, DebrisSprite::kSpeedLimit);
        // Update is called directly instead of through Step, so that dt can be read between the
        // clock's advance and the move.
        piece->Update();
        // Comparing the bits also tells 0 from -0, which a plain comparison of floats takes as
        // equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(piece->velocity.x), std::bit_cast<uint32_t>(expected.x));
        EXPECT_EQ(std::bit_cast<uint32_t>(piece->velocity.y), std::bit_cast<uint32_t>(expected.y));
        m_Calls->Update(kDelayedCallFixedTime);
        EndFrame();
    }
}

// A direction taken from a zero velocity is 0 / 0 unless that case is caught. The rows cover a
// true zero and a speed of 1e-7, each with and without a pull or friction where that matters.
TEST_F(Debris, StillPiecesAndPiecesWithoutGravityNeverGetANaNPosition)
{
    struct Row
    {
        const char* name;
        Vector2 velocity;
        float gravity, verticalSpeed, friction;
    } rows[] = {
        {"at rest, no gravity", Vector2(0.0f, 0.0f), 0.0f, 0.0f, 0.0f},
        {"at rest, with friction", Vector2(0.0f, 0.0f), 0.0f, 0.0f, 5.0f},
        {"at rest, falling", Vector2(0.0f, 0.0f), -10.0f, 0.0f, 1.0f},
        {"moving, no gravity", Vector2(0.2f, 0.1f), 0.0f, 3.0f, 0.0f},
        {"a speck of speed", Vector2(1e-7f, 0.0f), 0.0f, 0.0f, 1.0f},
    };
    const Vector2 floor = Centre(1, 1);
    for (const Row& row : rows)
    {
        DebrisSprite* piece = Piece(floor.x, floor.y, row.velocity);
        piece->gravity = row.gravity;
        piece->verticalSpeed = row.verticalSpeed;
        piece->friction = row.friction;
        // Several frames, because a NaN that enters the position or velocity is carried into the
        // frames that follow.
        for (int i = 0; i < 5; ++i)
            Step(piece);
        const Vector2 at = piece->get_Position();
        EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y)) << row.name;
        EXPECT_FALSE(std::isnan(piece->velocity.x) || std::isnan(piece->velocity.y)) << row.name;
        EXPECT_FALSE(std::isnan(piece->get_Height())) << row.name;
        // The scale follows the height, so 1 means that the piece stayed on the floor. This holds
        // even for the row with a vertical speed of 3, as height does not change without gravity.
        EXPECT_FLOAT_EQ(Scale(piece), 1.0f) << row.name;
    }
}

// The sprite's scale is 1 plus the height, capped at 3: height 1 gives 2, and height 2.5 would
// give 3.5 but gives 3. Gravity has to be set before SetHeight, which otherwise leaves the height
// at 0.
TEST_F(Debris, HeightScalesTheSpriteAndSetsTheSortingOrderUntilThePieceComesToRest)
{
    const Vector2 floor = Centre(1, 1);
    DebrisSprite* piece = Piece(floor.x, floor.y, Vector2(0.0f, 0.0f));
    piece->SetHeight(1.0f);
    EXPECT_EQ(piece->get_Height(), 0.0f) << "nothing without gravity";
    piece->gravity = -10.0f;
    piece->SetHeight(1.0f);
    EXPECT_FLOAT_EQ(Scale(piece), 2.0f);
    piece->SetHeight(2.5f);
    EXPECT_FLOAT_EQ(Scale(piece), 3.0f) << "at most 3";
    // From 0.6 at a pull of 10 the fall takes about 0.35 s, some 17 frames, so the next three
    // steps all happen in flight.
    piece->SetHeight(0.6f);
    Step(piece);
    EXPECT_EQ(piece->sprite->GetSortingOrder(), DebrisSprite::kHighSortingOrder);
    // An order given through the sprite in flight lasts one frame at most,
    // and a sprite swapped in takes the order at once.
    piece->sprite->SetSortingOrder(4);
    Step(piece);
    EXPECT_EQ(piece->sprite->GetSortingOrder(), DebrisSprite::kHighSortingOrder) << "put back";
    // The sprite is borrowed from a second piece that is not stepped, so only the first piece can
    // have changed its order.
    game::px2dBaseSprite* swapped = MakePiece("Other")->GetComponent<DebrisSprite>()->sprite;
    swapped->SetSortingOrder(3);
    piece->sprite = swapped;
    Step(piece);
    EXPECT_EQ(swapped->GetSortingOrder(), DebrisSprite::kHighSortingOrder) << "the swapped-in sprite";
    // The limit of 100 frames, 2 s, only keeps a piece that fails to land from looping for ever.
    for (int i = 0; i < 100 && piece->gravity != 0.0f; ++i)
        Step(piece);
    EXPECT_EQ(piece->gravity, 0.0f) << "landed at rest";
    EXPECT_EQ(piece->get_Height(), 0.0f);
    EXPECT_FLOAT_EQ(Scale(piece), 1.0f);
    EXPECT_EQ(piece->sprite->GetSortingOrder(), DebrisSprite::kLowSortingOrder);
    // In flight the same change was undone by the next step. Here it stays, which shows that a
    // resting piece no longer writes the order.
    piece->sprite->SetSortingOrder(4);
    Step(piece);
    EXPECT_EQ(piece->sprite->GetSortingOrder(), 4) << "no longer updated at rest";
}

// Five steps of 0.02 s at -10 bring the vertical speed to about -1 and cover the 0.05 down to the
// floor. Landing sets the height to 0 but leaves gravity and the vertical speed, as the piece is
// still sliding.
TEST_F(Debris, APieceLandingWhileSlidingStaysOnTheFloorAndStopsFallingOnlyWhenItStops)
{
    const Vector2 floor = Centre(1, 1);
    DebrisSprite* piece = Piece(floor.x, floor.y, Vector2(0.5f, 0.0f));
    piece->gravity = -10.0f;
    piece->SetHeight(0.05f);
    for (int i = 0; i < 5; ++i)
        Step(piece);
    EXPECT_EQ(piece->get_Height(), 0.0f);
    EXPECT_LT(piece->verticalSpeed, -0.9f) << "kept, not reset on landing";
    EXPECT_EQ(piece->gravity, -10.0f) << "still sliding";
    // This friction takes 1000 * 0.02 = 20 off the speed, so the piece stops within one step, and
    // gravity is cleared in that same step.
    piece->friction = 1000.0f;
    Step(piece);
    EXPECT_EQ(piece->gravity, 0.0f);
    EXPECT_EQ(piece->get_Height(), 0.0f);
}

TEST_F(Debris, APieceLandingOnAPitSinksSlowlyAndShrinksToNothingAtDepthOne)
{
    const Vector2 pit = Centre(2, 4);
    DebrisSprite* piece = Piece(pit.x, pit.y);
    piece->gravity = -10.0f;
    // Just above the rim, so that the first step already crosses height 0 over the pit.
    piece->SetHeight(0.001f);
    Step(piece);
    EXPECT_TRUE(piece->sunk);
    // On floor the height would be held at 0. Over a pit the piece goes on below it, with gravity
    // cut from -10 to -1.
    EXPECT_FLOAT_EQ(piece->gravity, -1.0f);
    EXPECT_LT(piece->get_Height(), 0.0f);
    // At a pull of 1 a depth of one unit takes about 1.4 s, some 70 frames, so 400 is a generous
    // limit.
    for (int i = 0; i < 400 && piece->get_Height() > -1.0f; ++i)
        Step(piece);
    EXPECT_LE(piece->get_Height(), -1.0f);
    // The scale of 1 plus the height reaches 0 at depth 1. The last step may go a little deeper,
    // so the exact comparison also shows that the scale does not become negative.
    EXPECT_EQ(Scale(piece), 0.0f);
    EXPECT_FLOAT_EQ(piece->gravity, -1.0f) << "sinks once";
}

// Each settling frame on the floor multiplies the spin by 0.96 and adds 0.1 to the friction: 100,
// 96, 92.16 and 0, 0.1, 0.2. The step's length has no part in it, so the result depends on the
// number of frames.
TEST_F(Debris, SettlingDecaysTheSpinAndRaisesTheFrictionEveryFrameOnTheFloor)
{
    const Vector2 floor = Centre(1, 1);
    DebrisSprite* piece = Piece(floor.x, floor.y);
    piece->spin = 100.0f;
    piece->settling = true;
    Step(piece);
    EXPECT_FLOAT_EQ(piece->spin, 96.0f);
    EXPECT_FLOAT_EQ(piece->friction, 0.1f);
    Step(piece, 0.25f);
    EXPECT_FLOAT_EQ(piece->spin, 92.16f) << "per frame, whatever its length";
    EXPECT_FLOAT_EQ(piece->friction, 0.2f);
    // Off the floor nothing decays.
    piece->gravity = -1.0f;
    // High enough that one step at a pull of 1 leaves the piece well off the floor.
    piece->SetHeight(5.0f);
    Step(piece);
    EXPECT_FLOAT_EQ(piece->spin, 92.16f);
}

// A spin of 90 for 0.25 s turns the piece by 22.5 degrees. The limit itself does not turn it:
// spins of 0.5 and 1 would show as 0.125 and 0.25 degrees, far above the tolerance of 0.001.
TEST_F(Debris, OnlyASpinAboveOneTurnsThePiece)
{
    const Vector2 floor = Centre(1, 1);
    for (float spin : {-90.0f, 0.5f, 1.0f, 90.0f})
    {
        DebrisSprite* piece = Piece(floor.x, floor.y);
        piece->spin = spin;
        Step(piece, 0.25f);
        const float z = piece->get_transform()->get_localEulerAngles().z;
        EXPECT_NEAR(z, spin > 1.0f ? 22.5f : 0.0f, 1e-3f) << spin;
    }
}

// A fade of 0.1 s changes the alpha by 10 a second, so 0.05 s takes it halfway.
TEST_F(Debris, FadesRunTheirLengthAndAFadeOfNoLengthLandsAtItsEnd)
{
    const Vector2 floor = Centre(1, 1);
    DebrisSprite* piece = Piece(floor.x, floor.y);
    piece->FadeOut(0.1f);
    Step(piece, 0.05f);
    EXPECT_NEAR(Alpha(piece), 0.5f, 1e-4f);
    Step(piece, 0.05f);
    EXPECT_NEAR(Alpha(piece), 0.0f, 1e-4f);

    // A fade-in sets the alpha to its start at once, before a frame has run. Then 0.1 s of its 0.2
    // s gives one half.
    piece->FadeIn(0.2f);
    EXPECT_EQ(Alpha(piece), 0.0f);
    Step(piece, 0.1f);
    EXPECT_NEAR(Alpha(piece), 0.5f, 1e-4f);

    // A length of 0 has no finite rate, and infinity times 0 would be NaN. The alpha is therefore
    // checked both right after the call and after a step.
    piece->FadeOut(0.0f);
    EXPECT_EQ(Alpha(piece), 0.0f);
    Step(piece);
    EXPECT_FALSE(std::isnan(Alpha(piece)));
    EXPECT_EQ(Alpha(piece), 0.0f);
    piece->FadeIn(0.0f);
    Step(piece);
    EXPECT_EQ(Alpha(piece), 1.0f);

    // A delayed fade waits on the game clock.
    DebrisSprite* later = Piece(floor.x, floor.y);
    later->FadeOutAfter(0.1f, 0.2f);
    // This step uses up the delay but does not fade yet, so the alpha is still full.
    Step(later, 0.1f);
    EXPECT_EQ(Alpha(later), 1.0f);
    // Ten steps of 0.05 s make 0.5 s, more than the 0.2 s that the fade needs once it has begun.
    for (int i = 0; i < 10; ++i)
        Step(later, 0.05f);
    EXPECT_LE(Alpha(later), 1e-4f);
}

TEST_F(Debris, ALaunchResetsEverythingAPieceCarriedAndAFollowerTracksItsTarget)
{
    const Vector2 floor = Centre(1, 1);
    DebrisSprite* piece = Piece(floor.x, floor.y);
    // Every value that Launch clears is first given another one, so that a reset left out would
    // show. Gravity comes before the height, which cannot be set without it.
    piece->gravity = -1.0f;
    piece->SetHeight(-0.5f);
    piece->sunk = true;
    piece->spin = 50.0f;
    piece->friction = 3.0f;
    piece->settling = true;
    piece->FadeOut(1.0f);
    piece->sprite->SetSortingOrder(2);
    piece->get_transform()->set_localScale(Vector3(2.0f, 2.0f, 2.0f));
    piece->Launch(Vector2(0.3f, 0.0f));
    EXPECT_EQ(piece->gravity, 0.0f);
    EXPECT_EQ(piece->get_Height(), 0.0f);
    EXPECT_EQ(piece->verticalSpeed, 0.0f);
    EXPECT_EQ(piece->spin, 0.0f);
    EXPECT_EQ(piece->friction, 0.0f);
    EXPECT_FALSE(piece->sunk || piece->settling || piece->despawned);
    EXPECT_EQ(piece->fadeRate, 0.0f);
    EXPECT_EQ(piece->sprite->GetSortingOrder(), DebrisSprite::kHighSortingOrder);
    EXPECT_EQ(Scale(piece), 1.0f);
    EXPECT_EQ(Alpha(piece), 1.0f);
    // The transform's scale is separate from the sprite's scale checked above, and the launch has
    // to restore both.
    EXPECT_EQ(piece->get_transform()->get_localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(piece->velocity.x, 0.3f);

    DebrisSprite* target = Piece(Centre(2, 2).x, Centre(2, 2).y);
    // The 0.3 from the launch is gone before the first frame, so the piece cannot drift away from
    // its target while it follows.
    piece->Follow(target);
    EXPECT_EQ(piece->velocity.x, 0.0f) << "Follow resets first";
    Step(piece);
    EXPECT_FLOAT_EQ(piece->get_Position().x, Centre(2, 2).x);
    EXPECT_FLOAT_EQ(piece->get_Position().y, Centre(2, 2).y);
}

TEST_F(Debris, APieceGoesBackToTheEffectsPoolOnceByItsAnimationEventAndAfterItsDelay)
{
    TavroEngine::GameObject* holder = MakeGameObject("Effects");
    // The holder is inactive while the pool is added and named, so the name is in place when the
    // pool becomes active.
    holder->SetActive(false);
    auto* pool = holder->AddComponent<game::SpawnReserve>();
    pool->poolName = System::String::New(DebrisSprite::kEffectsPool);
    holder->SetActive(true);
    auto* prefabPool = pravik::New<game::PrefabPool>(MakePiece("Chunk")->get_transform());
    // With nothing made in advance, the first Spawn has to create the piece, and the second can
    // then be checked to return that same one.
    prefabPool->preloadCount = 0;
    pool->CreatePrefabPool(prefabPool);

    TavroEngine::Transform* spawned = pool->Spawn(System::String::New("Chunk"));
    ASSERT_NE(spawned, nullptr);
    auto* piece = spawned->get_gameObject()->GetComponent<DebrisSprite>();
    piece->Launch(Vector2(0.1f, 0.0f));
    ASSERT_NE(piece->animator->onFrameEvent, nullptr);
    {
        LogCatcher log;
        // The event is raised by hand, in place of a clip frame that carries one. The subscription
        // checked just above leads it to the piece's return to the pool.
        piece->animator->onFrameEvent->Invoke(piece->animator, nullptr, 3);
        EXPECT_TRUE(piece->despawned);
        EXPECT_FALSE(pool->IsSpawned(spawned));
        EXPECT_EQ(spawned->get_parent(), holder->get_transform());
        // The despawned flag set by the first event stops this one. Without it the piece would be
        // handed to the pool again while it is already there.
        piece->animator->onFrameEvent->Invoke(piece->animator, nullptr, 4);
        EXPECT_EQ(log.Count("Pool"), 0) << "the second does nothing";
    }

    TavroEngine::Transform* again = pool->Spawn(System::String::New("Chunk"));
    ASSERT_EQ(again, spawned) << "the same piece, reused";
    // The delay of 0.3 s lies between the two steps that follow: at 0.2 s the piece is still out,
    // and at 0.4 s it is back.
    piece->DespawnAfter(0.3f);
    EXPECT_FALSE(piece->despawned) << "reset by the launch";
    Step(piece, 0.2f);
    EXPECT_TRUE(pool->IsSpawned(spawned));
    Step(piece, 0.2f);
    EXPECT_FALSE(pool->IsSpawned(spawned));
    EXPECT_FALSE(piece->despawned) << "the delayed return leaves the flag";
}

TEST_F(Debris, APieceWithoutAnEffectsPoolLogsAndStays)
{
    DebrisSprite* piece = Piece(Centre(1, 1).x, Centre(1, 1).y);
    LogCatcher log;
    // Called directly with the arguments of a frame event. They are null, so the return does not
    // depend on the animator or the clip.
    piece->Despawn(nullptr, nullptr, 0);
    EXPECT_EQ(log.Count("no effects pool"), 1);
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(piece));
}

// The step after the call is what proves the stop: at the launch speed of 1 it would have moved
// the piece by 0.02.
TEST_F(Debris, PlacingWithASoundStopsThePieceWhereItIs)
{
    DebrisSprite* piece = Piece(Centre(1, 1).x, Centre(1, 1).y, Vector2(1.0f, 0.0f));
    piece->spin = 40.0f;
    piece->PlaceWithSound(System::String::New("splat"));
    EXPECT_EQ(piece->velocity.x, 0.0f);
    EXPECT_EQ(piece->spin, 0.0f);
    Step(piece);
    EXPECT_FLOAT_EQ(piece->get_Position().x, Centre(1, 1).x);
}

// However a piece is placed (its transform before a launch, its place
// through the piece after), every frame moves on from where it stands.
TEST_F(Debris, EachFrameMovesOnFromWhereThePieceWasLastPlaced)
{
    const Vector2 start = Centre(1, 1);
    // The distance covered in one step at speed 0.5, 1/128 of a unit, by which each check below
    // expects the piece to move.
    const float kSlide = 0.5f * kExactStep;
    DebrisSprite* piece = Piece(start.x, start.y, Vector2(0.5f, 0.0f));
    Step(piece, kExactStep);
    EXPECT_FLOAT_EQ(piece->get_Position().x, start.x + kSlide);

    // Placed through the piece in flight.
    piece->set_Position(start.x, start.y + 0.01f);
    // A place remembered from the step before would put the piece two slides from the start. It
    // has to be one slide from the new place, with the new y kept.
    Step(piece, kExactStep);
    EXPECT_FLOAT_EQ(piece->get_Position().x, start.x + kSlide);
    EXPECT_FLOAT_EQ(piece->get_Position().y, start.y + 0.01f);
    // The depth follows y with a fixed offset, so placing the piece must move its z as well.
    EXPECT_FLOAT_EQ(piece->CachedTransform()->get_localPosition().z, start.y + 0.01f + piece->depthOffset);

    // Moved by its transform and launched again, as the pool's pieces are.
    piece->CachedTransform()->set_localPosition(Vector3(start.x - 0.05f, start.y, 0.0f));
    // The transform was written without telling the piece, so the frame after this launch must
    // start from the transform and not from the place the piece had before.
    piece->Launch(Vector2(0.5f, 0.0f));
    Step(piece, kExactStep);
    EXPECT_FLOAT_EQ(piece->get_Position().x, start.x - 0.05f + kSlide);
    EXPECT_FLOAT_EQ(piece->get_Position().y, start.y);

    // A spinning piece moves and turns in one write, from the same place.
    piece->spin = 90.0f;
    // This is the second step since the launch, so the piece stands two slides from where it was
    // put. A turn that wrote back an older position would lose one of them.
    Step(piece, kExactStep);
    EXPECT_FLOAT_EQ(piece->get_Position().x, start.x - 0.05f + 2.0f * kSlide);
    // Placing it again while it spins checks that the combined move and turn also starts from the
    // new place.
    piece->set_Position(start.x, start.y);
    Step(piece, kExactStep);
    EXPECT_FLOAT_EQ(piece->get_Position().x, start.x + kSlide);
}

} // namespace
} // namespace DebrisSpriteTests
