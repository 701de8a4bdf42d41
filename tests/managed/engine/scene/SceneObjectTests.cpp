// Engine objects, transforms and routines through the bridge's own natives
// on the real scene: a destroyed object is null, a turned transform moves
// along its own axes, and a routine that ends at once gives no handle.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Routine.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace SceneTests
{

// A script whose routine ends in its first step.
class Runner final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Runner, TavroEngine::PravikBehaviour)
public:
    pravik::Routine EndsAtOnce()
    {
        s_Ran = true;
        co_return;
    }
    static bool s_Ran;
};
bool Runner::s_Ran = false;
PRAVIK_DEFINE_CLASS(Runner, {.image = "Tests.dll", .nameSpace = "SceneTests", .name = "Runner"});

namespace
{
using namespace TavroEngine;
// The native engine's type of the same name may be declared in the same unit.
using TavroEngine::GameObject;
using TavroEngine::Transform;

TEST_F(SceneTest, ADestroyedObjectIsNullInBothOrdersAndFalse)
{
    auto* probe = pravik::New<GameObject>(System::String::New("probe"));
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(probe));
    EXPECT_FALSE(TavroEngine::Object::op_Equality(probe, nullptr));
    int32_t id = probe->GetInstanceID();
    TavroEngine::Object::DestroyImmediate(probe);
    EXPECT_TRUE(TavroEngine::Object::op_Equality(probe, nullptr));
    EXPECT_TRUE(TavroEngine::Object::op_Equality(nullptr, probe));
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(probe));
    EXPECT_EQ(probe->GetInstanceID(), id);
}

TEST_F(SceneTest, TranslateAfterATurnAboutYMovesAlongWorldMinusZ)
{
    auto* mover = pravik::New<GameObject>(System::String::New("mover"));
    Transform* transform = mover->get_transform();
    ASSERT_NE(transform, nullptr);
    transform->Rotate(0, 90, 0);
    transform->Translate(1, 0, 0);
    Vector3 position = transform->get_position();
    EXPECT_NEAR(position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(position.z, -1.0f, 1e-5f);
}

// A caller that asks ahead for the line a write of local values goes to
// finds them there: the rotation first, then the position and the scale,
// as each write leaves them.
TEST_F(SceneTest, TheEngineTransformKeepsItsLocalValuesWhereTheManagedSideAsksAhead)
{
    auto* placed = pravik::New<GameObject>(System::String::New("placed"));
    Transform* transform = placed->get_transform();
    const char* values =
        static_cast<const char*>(transform->GetCachedPtr().m_value) + Transform::kEngineValuesAt;
    const Vector3 writes[][2] = {{Vector3(1.5f, -2, 3), Vector3(2, 2, 2)},
                                 {Vector3(-0.25f, 7, 0), Vector3(0.5f, 1, -3)}};
    for (const auto& write : writes)
    {
        transform->MoveScaleAndRotate(write[0], write[1], Vector3(0, 0, 30));
        const Quaternion turn = transform->get_localRotation();
        float seen[10];
        std::memcpy(seen, values, sizeof(seen));
        const float expected[10] = {turn.x,     turn.y,     turn.z,     turn.w,     write[0].x,
                                    write[0].y, write[0].z, write[1].x, write[1].y, write[1].z};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(seen[i], expected[i]) << "value " << i;
    }
}

// The engine's turn is the managed composition to the bit (its product
// orders its terms as the managed one does, unlike the engine's own), for
// Rotate and for MoveAndRotate, which also sets the position.
TEST_F(SceneTest, ATurnAboutTheOwnAxesIsTheManagedCompositionToTheBit)
{
    auto* spun = pravik::New<GameObject>(System::String::New("spun"));
    Transform* transform = spun->get_transform();
    const Vector3 turns[] = {Vector3(0, 0, 7.25f), Vector3(0, 0, -0.0166f), Vector3(30, -45, 100),
                             Vector3(0, 0, 359.9f), Vector3(1e-3f, 0, 0)};
    auto same = [](Quaternion a, Quaternion b)
    { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; };
    for (const Vector3& turn : turns)
    {
        const Quaternion start = transform->get_localRotation();
        const Quaternion expected = Quaternion::op_Multiply(start, Quaternion::FromEulerDegrees(turn));
        transform->Rotate(turn);
        EXPECT_TRUE(same(transform->get_localRotation(), expected))
            << turn.x << " " << turn.y << " " << turn.z;

        const Quaternion before = transform->get_localRotation();
        const Quaternion moved = Quaternion::op_Multiply(before, Quaternion::FromEulerDegrees(turn));
        transform->MoveAndRotate(Vector3(turn.z, 1, 2), turn);
        EXPECT_TRUE(same(transform->get_localRotation(), moved)) << turn.z;
        EXPECT_EQ(transform->get_localPosition().x, turn.z);
        EXPECT_EQ(transform->get_localPosition().z, 2.0f);

        const Quaternion grown =
            Quaternion::op_Multiply(transform->get_localRotation(), Quaternion::FromEulerDegrees(turn));
        transform->MoveScaleAndRotate(Vector3(1, turn.z, 3), Vector3(turn.y, 2, 0.5f), turn);
        EXPECT_TRUE(same(transform->get_localRotation(), grown)) << turn.z;
        EXPECT_EQ(transform->get_localPosition().y, turn.z);
        EXPECT_EQ(transform->get_localScale().x, turn.y);
        EXPECT_EQ(transform->get_localScale().z, 0.5f);
    }
}

// The same to the bit over a spread of spins about z (a sprite's turn, every
// few frames), from starts that turned about z and about the other axes, and
// for the zeros of either sign and the smallest angles.
TEST_F(SceneTest, ASpinAboutZIsTheManagedCompositionToTheBitOverManyAngles)
{
    auto* spun = pravik::New<GameObject>(System::String::New("spun"));
    Transform* transform = spun->get_transform();
    std::vector<float> spins = {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-30f, 90.0f, -180.0f, 360.0f, 720.5f, 1e7f};
    uint32_t seed = 86;
    for (int i = 0; i < 600; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        spins.push_back((float(seed >> 8) / float(1u << 24) - 0.5f) * 60.0f);
    }
    auto bits = [](Quaternion q)
    {
        std::array<uint32_t, 4> out;
        std::memcpy(out.data(), &q, sizeof(out));
        return out;
    };
    // The three ways a spin crosses: its angle alone, the three angles, and
    // with a move.
    struct Way
    {
        const char* what;
        void (*turn)(Transform*, float);
    };
    const Way ways[] = {
        {"Rotate(0, 0, z)", [](Transform* t, float spin) { t->Rotate(0.0f, 0.0f, spin); }},
        {"Rotate(-0, -0, z)", [](Transform* t, float spin) { t->Rotate(-0.0f, -0.0f, spin); }},
        {"Rotate(Vector3)", [](Transform* t, float spin) { t->Rotate(Vector3(0.0f, 0.0f, spin)); }},
        {"MoveAndRotate", [](Transform* t, float spin)
         { t->MoveAndRotate(Vector3(spin, 1.0f, 2.0f), Vector3(0.0f, 0.0f, spin)); }},
        {"MoveScaleAndRotate",
         [](Transform* t, float spin) {
             t->MoveScaleAndRotate(Vector3(spin, 1.0f, 2.0f), Vector3(2.0f, 2.0f, 2.0f),
                                   Vector3(0.0f, 0.0f, spin));
         }},
        {"MoveScaleAndRotate by the general binding",
         [](Transform* t, float spin)
         {
             t->MoveScaleAndRotate(Vector3(spin, 1.0f, 2.0f), Vector3(spin, 2.0f, 2.0f),
                                   Vector3(1e-45f, 0.0f, spin));
         }},
        {"Rotate(Vector3, Self)",
         [](Transform* t, float spin) { t->Rotate(Vector3(0.0f, 0.0f, spin), Space::Self); }},
        // The smallest angle about x, which the engine's step to radians
        // takes to zero: the general binding, and there the turn about z.
        {"MoveAndRotate by the general binding", [](Transform* t, float spin)
         { t->MoveAndRotate(Vector3(spin, 1.0f, 2.0f), Vector3(1e-45f, 0.0f, spin)); }},
    };
    for (const Way& way : ways)
    {
        for (const Vector3& start : {Vector3(0, 0, 0), Vector3(0, 0, 33.0f), Vector3(10, -20, 5),
                                     Vector3(180, 0, 0), Vector3(0, 0, 300)})
        {
            transform->set_localEulerAngles(start);
            for (const float spin : spins)
            {
                const Vector3 turn(0.0f, 0.0f, spin);
                const Quaternion before = transform->get_localRotation();
                const Quaternion expected =
                    Quaternion::op_Multiply(before, Quaternion::FromEulerDegrees(turn));
                way.turn(transform, spin);
                ASSERT_EQ(bits(transform->get_localRotation()), bits(expected))
                    << way.what << " from " << start.x << " " << start.y << " " << start.z << " by " << spin;
            }
        }
    }
    // Turns whose parts are zeros of either sign, or whose w is negative.
    for (const Quaternion& start :
         {Quaternion(-0.0f, 0.0f, -0.0f, 1.0f), Quaternion(0.0f, -0.0f, 0.0f, -1.0f),
          Quaternion(-0.0f, -0.0f, 0.6f, -0.8f), Quaternion(0.5f, -0.5f, -0.5f, -0.5f)})
    {
        for (const Way& way : ways)
        {
            for (const float spin : {0.0f, -0.0f, 1e-45f, 12.0f, -180.0f})
            {
                transform->set_localRotation(start);
                const Quaternion turned =
                    Quaternion::op_Multiply(start, Quaternion::FromEulerDegrees(Vector3(0.0f, 0.0f, spin)));
                // A turn equal to the one kept (zeros of the other sign) leaves the kept one.
                const bool same =
                    turned.x == start.x && turned.y == start.y && turned.z == start.z && turned.w == start.w;
                const Quaternion expected = same ? start : turned;
                way.turn(transform, spin);
                ASSERT_EQ(bits(transform->get_localRotation()), bits(expected))
                    << way.what << " from " << start.x << " " << start.y << " " << start.z << " " << start.w
                    << " by " << spin;
            }
        }
    }
}

// A spin whose sine and cosine are kept between turns leaves the bits the
// plain turn leaves, turn after turn: for steps that repeat (the kept pair
// reused), change, change back, differ in a zero's sign or a last bit, or
// are NaN (a first NaN step too), and for one kept pair used by two
// transforms in turn.
TEST_F(SceneTest, ASpinWithAKeptTurnLeavesThePlainTurnsBits)
{
    auto* keptObject = pravik::New<GameObject>(System::String::New("kept"));
    auto* plainObject = pravik::New<GameObject>(System::String::New("plain"));
    auto* otherObject = pravik::New<GameObject>(System::String::New("other"));
    Transform* kept = keptObject->get_transform();
    Transform* plain = plainObject->get_transform();
    Transform* other = otherObject->get_transform();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // The NaNs come last: the rotation is NaN from there.
    const float steps[] = {
        7.25f, 7.25f,  7.25f,  -3.5f, 7.25f, 0.0f, -0.0f, -0.0f, 0.0f, 1e-45f, std::nextafter(7.25f, 8.0f),
        7.25f, 359.9f, 359.9f, kNaN,  kNaN,  -kNaN};
    auto bits = [](Transform* t)
    {
        const Quaternion q = t->get_localRotation();
        const Vector3 p = t->get_localPosition(), s = t->get_localScale();
        const float all[10] = {q.x, q.y, q.z, q.w, p.x, p.y, p.z, s.x, s.y, s.z};
        std::array<uint32_t, 10> out;
        std::memcpy(out.data(), all, sizeof(all));
        return out;
    };
    // A rotation is stored only where it differs by value: through another
    // first, so that its zeros' signs are the ones given.
    auto place = [](Transform* t, Quaternion q)
    {
        t->set_localRotation(Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
        t->set_localRotation(q);
    };
    KeptTurnAboutZ turn;
    int frame = 0;
    for (const float step : steps)
    {
        const Vector3 position(float(frame), -1.0f, 2.0f);
        // Sizes of every kind: 1 (none), growing, negative.
        const float size = frame % 5 == 0 ? 1.0f : (frame % 5 == 4 ? -2.0f : 1.0f + float(frame));
        // Every fourth turn goes to the other transform through the same
        // kept pair: the pair belongs to the step, not to a transform.
        Transform* turned = frame % 4 == 3 ? other : kept;
        place(turned, plain->get_localRotation());
        plain->MoveScaleAndRotate(position, Vector3(size, size, size), Vector3(0.0f, 0.0f, step));
        turned->MoveScaleAndSpin(position, size, step, turn);
        ASSERT_EQ(bits(turned), bits(plain)) << "frame " << frame << " by " << step;
        ++frame;
    }
    // A NaN step as a kept pair's first is no kept step.
    KeptTurnAboutZ fresh;
    place(plain, Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    place(kept, Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    plain->MoveScaleAndRotate(Vector3(1, 2, 3), Vector3(1, 1, 1), Vector3(0.0f, 0.0f, kNaN));
    kept->MoveScaleAndSpin(Vector3(1, 2, 3), 1.0f, kNaN, fresh);
    EXPECT_EQ(bits(kept), bits(plain));
}

TEST_F(SceneTest, ARoutineThatEndsAtOnceGivesNoHandle)
{
    auto* holder = pravik::New<GameObject>(System::String::New("holder"));
    auto* runner = pravik::Cast<Runner>(holder->AddComponent(pravik::Typeof<Runner>()));
    ASSERT_NE(runner, nullptr);
    Runner::s_Ran = false;
    EXPECT_EQ(runner->StartCoroutine(runner->EndsAtOnce()), nullptr);
    EXPECT_TRUE(Runner::s_Ran); // its code ran before StartCoroutine returned
}

} // namespace
} // namespace SceneTests
