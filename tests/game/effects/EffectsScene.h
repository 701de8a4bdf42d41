#pragma once
// A stage scene for the effects hub: the trap scene's board, clock and main
// camera, the effects pool (sprite particles, the animated effect, the
// pickup) and the overlay pool over real pools, a sprite collection holding
// every effect sprite, and an initialised decorator. The particles record
// every set-up call the spawners make, with its values, in order.
#include <string>
#include <vector>

#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticle.h"
#include "game/flow/GameFlowManager.h"
#include "tests/game/traps/TrapScene.h"

namespace game
{
class DebrisSprite;
class PrefabPool;
class SpawnReserve;
} // namespace game

namespace GameTests
{

struct ParticleCall
{
    game::SpriteParticle* particle;
    std::string op;
    std::vector<float> values;
};

// A sprite particle that notes what it is asked, then does it.
class RecordingParticle final : public game::SpriteParticle
{
    PRAVIK_OBJECT(RecordingParticle, game::SpriteParticle)
public:
    void Ctor() { game::SpriteParticle::Ctor(); }
    void Init(Color colour, Vector2 v, float h, float f, float vz, float g, float t) override;
    void InitStill(float t) override;
    void SetSpin(float s) override;
    void SetAcceleration(Vector2 a) override;
    void SetSortingOrder(int32_t order) override;
    void SetUnscaledTime(bool on) override;
    void SetBounce(bool on) override;
    void Follow(game::Unit* unit) override;
    void GrowTo(float target, float duration) override;
    void GrowToAfter(float target, float duration, float delay) override;
    void FadeOut(float duration) override;
    void FadeOutFrom(float duration, float start) override;

    static std::vector<ParticleCall> s_Calls;
};

// The stage flow's screen flashes.
class FlashingFlow final : public game::GameFlowManager
{
    PRAVIK_OBJECT(FlashingFlow, game::GameFlowManager)
public:
    void Ctor() { game::GameFlowManager::Ctor(); }
    void FlashScreen(float duration) override { s_Flashes.push_back(duration); }
    static std::vector<float> s_Flashes;
};

} // namespace GameTests

class EffectsScene : public TrapScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One launched particle: its sprite, its Init values (colour r, g, b, a,
    // velocity x, y, height, friction, vertical speed, gravity, lifetime; or
    // the still lifetime alone) and what came after, in order.
    struct Launch
    {
        game::SpriteParticle* particle;
        std::string sprite;
        std::string init; // "Init" or "InitStill"
        std::vector<float> values;
        std::vector<GameTests::ParticleCall> after;
        // The values of the first call named op after the launch; empty when none.
        std::vector<float> Op(const std::string& op) const;
        int Count(const std::string& op) const;
    };
    static std::vector<Launch> Launches();
    static void ClearCalls();
    static std::string SpriteOf(game::SpriteParticle* particle);
    // The particles made live since the last clear.
    int LiveParticles();
    void SetGore(int32_t level) { m_Decorator->set_GoreLevel(level); }
    // The effects pool lets at most `limit` particles (and animated effects) out.
    void LimitParticles(int32_t limit);
    void LimitAnimated(int32_t limit);
    void LimitOverlay(int32_t limit);
    // The animated effects handed out, in order.
    std::vector<game::DebrisSprite*> Animated();
    int32_t Sounds() const;

    game::DungeonDecorator* m_Decorator = nullptr;
    game::SpawnReserve* m_EffectsPool = nullptr;
    game::SpawnReserve* m_OverlayPool = nullptr;
    game::PrefabPool* m_ParticlePool = nullptr;
    game::PrefabPool* m_AnimatedPool = nullptr;
    game::PrefabPool* m_OverlayParticles = nullptr;
    game::PrefabPool* m_PickupPool = nullptr;
    TavroEngine::GameObject* m_AnimatedPrefab = nullptr;
    TavroEngine::Transform* m_Root = nullptr;
    game::px2dSpriteCollectionData* m_EffectArt = nullptr;
    int32_t m_SoundsAtStart = 0;
};
