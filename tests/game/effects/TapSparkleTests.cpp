// The sparkle of a tap: a release over an interface control (layers 5 and
// 22) bursts 10 to 14 particles at the pointer's world point; a release
// over anything else bursts nothing.
#include <gtest/gtest.h>

#include <vector>

#include "game/effects/TapSparkle.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Particles.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/game/tutorial/TutorialScene.h"

namespace GameTests
{
// A sparkle that notes its bursts and then makes them.
class RecordingSparkle final : public game::TapSparkle
{
    PRAVIK_OBJECT(RecordingSparkle, game::TapSparkle)
public:
    struct Made
    {
        TavroEngine::Vector3 at;
        int32_t count;
    };
    void Ctor() { game::TapSparkle::Ctor(); }
    void Burst(TavroEngine::Vector3 at, int32_t count) override
    {
        bursts.push_back({at, count});
        game::TapSparkle::Burst(at, count);
    }
    static std::vector<Made> bursts;
};
std::vector<RecordingSparkle::Made> RecordingSparkle::bursts;

namespace
{
pravik::MethodInfo kRecordingSparkleMethods[] = {
    PRAVIK_CTOR(RecordingSparkle, game::kPublicMethod),
    PRAVIK_METHOD(RecordingSparkle, Burst, game::kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RecordingSparkle, {.image = game::kGameImage,
                                       .nameSpace = "GameTests",
                                       .name = "RecordingSparkle",
                                       .methods = kRecordingSparkleMethods});
} // namespace GameTests

namespace TapSparkleTests
{
namespace
{
using GameTests::RecordingSparkle;
using TavroEngine::Vector3;

constexpr int32_t kMainCameraTag = 5;

class TapSparkleTest : public TutorialScene
{
protected:
    void SetUp() override
    {
        TutorialScene::SetUp();
        RecordingSparkle::bursts.clear();
        // The HUD camera is the main camera (its engine tag); the scene's own
        // main camera is put away.
        if (TavroEngine::Camera* other = TavroEngine::Camera::get_main())
            other->get_gameObject()->SetActive(false);
        static_cast<::GameObject*>(
            ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(m_HudCamera->get_gameObject())))
            ->SetTag(kMainCameraTag);
        auto* sparkle = MakeGameObject("Sparkle")->AddComponent<RecordingSparkle>();
        sparkle->particles = MakeGameObject("Burst")->AddComponent<TavroEngine::ParticleSystem>();
    }
    // A control a tenth wide at the world point, on the layer.
    void Control(Vector3 at, int32_t layer)
    {
        TavroEngine::GameObject* control = MakeGameObject("Control");
        control->get_transform()->set_position(at);
        control->set_layer(layer);
        control->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(0.1f, 0.1f, 0.1f));
        Frame();
    }
};

TEST_F(TapSparkleTest, AReleaseOverAControlBurstsAtThePointerAndOverAnythingElseNot)
{
    struct Case
    {
        int32_t layer;
        bool bursts;
    };
    float x = -1.5f;
    for (Case c : {Case{5, true}, Case{22, true}, Case{0, false}, Case{14, false}})
    {
        RecordingSparkle::bursts.clear();
        Control(Vector3(x, 0.2f, 0.0f), c.layer);
        // The point's layout units: a hundred a world unit from the screen's
        // bottom left, the camera at the middle.
        TapAt(x * 100.0f + 240.0f, 0.2f * 100.0f + 135.0f);
        ASSERT_EQ(RecordingSparkle::bursts.size(), c.bursts ? 1u : 0u) << c.layer;
        if (c.bursts)
        {
            const RecordingSparkle::Made& made = RecordingSparkle::bursts[0];
            EXPECT_NEAR(made.at.x, x, 0.02f) << c.layer;
            EXPECT_NEAR(made.at.y, 0.2f, 0.02f) << c.layer;
            EXPECT_EQ(made.at.z, 0.0f) << c.layer;
            EXPECT_GE(made.count, 10) << c.layer;
            EXPECT_LE(made.count, 14) << c.layer;
        }
        x += 1.0f;
    }
    RecordingSparkle::bursts.clear();
    TapAt(10.0f, 10.0f); // the empty board
    EXPECT_TRUE(RecordingSparkle::bursts.empty());
}

} // namespace
} // namespace TapSparkleTests
