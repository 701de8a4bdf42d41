// The floating word over the board: it rises 0.12 in 0.2 s at two decimals
// a step, fades out over 0.5 s and goes back to the effects pool, all on
// real time; a new show restarts it from its new place.
#include <gtest/gtest.h>

#include "game/effects/FloatingText.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/hud/BuildUiScene.h"

namespace FloatingTextTests
{
namespace
{
using game::FloatingText;
using System::String;

// Builds a spawn reserve holding a single prefab pool for the floating text, so each test takes
// its text from the pool and can later ask the pool whether it came back.
class FloatingTextTest : public BuildUiScene
{
protected:
    void SetUp() override
    {
        BuildUiScene::SetUp();
        TavroEngine::GameObject* holder = MakeGameObject("Pool");
        // The holder stays inactive while the reserve is added, so the pool already has its name
        // when the holder is activated.
        holder->SetActive(false);
        m_Pool = holder->AddComponent<game::SpawnReserve>();
        m_Pool->poolName = String::New(FloatingText::kPoolName);
        holder->SetActive(true);
        TavroEngine::GameObject* prefab = MakeGameObject("Floating");
        m_Prefab = prefab->AddComponent<FloatingText>();
        m_Prefab->label = Text("Label", prefab);
        auto* prefabPool = pravik::New<game::PrefabPool>(prefab->get_transform());
        prefabPool->preloadCount = 0;
        m_Pool->CreatePrefabPool(prefabPool);
    }

    FloatingText* Spawn()
    {
        TavroEngine::Transform* made = m_Pool->Spawn(m_Prefab->get_transform());
        return made->get_gameObject()->GetComponent<FloatingText>();
    }
    float Y(FloatingText* text) { return text->get_transform()->get_localPosition().y; }

    game::SpawnReserve* m_Pool = nullptr;
    FloatingText* m_Prefab = nullptr;
};

TEST_F(FloatingTextTest, ItRisesToPointSixTwoThenFadesAndGoesBackToItsPoolOnRealTime)
{
    SetTimeScale(0.0f); // a paused game still shows it
    FloatingText* text = Spawn();
    // The arguments after the word are x, y and the colour: the text starts at y 0.5 and must end
    // its rise at 0.62.
    text->Show(String::New("+5"), 1.0f, 0.5f, 1.0f, 0.9f, 0.1f, 1.0f);
    EXPECT_FLOAT_EQ(text->get_transform()->get_localPosition().x, 1.0f);
    EXPECT_EQ(String::ToUtf8(text->label->GetText()), "+5");
    // Half of the 0.2 s rise, so the height must lie strictly between start and end.
    Advance(0.1, 0.01);
    EXPECT_GT(Y(text), 0.5f);
    EXPECT_LT(Y(text), 0.62f);
    // Every step is cut to hundredths.
    EXPECT_NEAR(Y(text) * 100.0f, std::round(Y(text) * 100.0f), 1e-3f);
    Advance(0.12, 0.01);
    EXPECT_NEAR(Y(text), 0.62f, 1e-5f);
    // 0.02 s into the fade.
    EXPECT_GT(text->label->GetColor().a, 0.8f);
    EXPECT_LT(text->label->GetColor().a, 1.0f);
    EXPECT_FLOAT_EQ(text->label->GetColor().g, 0.9f) << "the fade keeps the colour";
    // 0.52 s after the show and 0.32 s into the fade: partly transparent, and still out of the
    // pool.
    Advance(0.3, 0.01);
    EXPECT_GT(text->label->GetColor().a, 0.0f);
    EXPECT_LT(text->label->GetColor().a, 0.6f);
    EXPECT_TRUE(m_Pool->IsSpawned(text->get_transform()));
    // 0.77 s in total, past the 0.7 s that rise and fade take together.
    Advance(0.25, 0.01);
    EXPECT_LT(text->label->GetColor().a, 0.05f);
    EXPECT_FALSE(m_Pool->IsSpawned(text->get_transform())) << "back in its pool";
}

TEST_F(FloatingTextTest, AShowDuringTheAnimationStartsItAgainFromTheNewPlace)
{
    FloatingText* text = Spawn();
    text->Show(String::New("+5"), 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f);
    // 0.2 s into the first fade, so the full alpha checked below must come from the second show.
    Advance(0.4, 0.01);
    text->Show(String::New("+7"), 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(text->label->GetColor().a, 1.0f);
    Advance(0.25, 0.01);
    // 1.0 + 0.12: the rise is measured from the second show's y, and 0.25 s covers it whole.
    EXPECT_NEAR(Y(text), 1.12f, 1e-5f);
    EXPECT_TRUE(m_Pool->IsSpawned(text->get_transform()));
}

} // namespace
} // namespace FloatingTextTests
