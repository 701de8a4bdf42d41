/*
 * Exercises the legacy particle animator through its fields and Update, then the two legacy random
 * generators and the names under which the script natives are registered. Most animator tests fill
 * a particle list by hand, run a step over it and compare colours, velocities, sizes or the count
 * afterwards, while one sends the animator through a serialized file held in memory. Animators
 * come from the object factory, so each test destroys the ones it made before it ends.
 */
#include <set>
#include <string>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/object/ScriptingTie.h"
#include "runtime/particles/LegacyParticles.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
ParticleAnimator* NewAnimator()
{
    return dynamic_object_cast<ParticleAnimator>(CreateObjectOfClass(ParticleAnimator::kClassID));
}

// The braces value-initialise whatever is not set below, so a test states only the energies and
// adds a velocity where it needs one.
LegacyParticle At(float energy, float startEnergy)
{
    LegacyParticle p{};
    p.energy = energy;
    p.startEnergy = startEnergy;
    p.size = 1.0f;
    return p;
}
} // namespace

TEST(LegacyParticleTest, ANewAnimatorHasItsDefaults)
{
    ParticleAnimator* animator = NewAnimator();
    ASSERT_NE(animator, nullptr);
    const uint8_t alphas[5] = {10, 180, 255, 180, 10};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(animator->m_ColorAnimation[k], ColorRGBA(255, 255, 255, alphas[k]));
    EXPECT_TRUE(animator->m_DoesAnimateColor);
    EXPECT_EQ(animator->m_Damping, 1.0f);
    EXPECT_EQ(animator->m_Force, Vector3f::zero);
    EXPECT_EQ(CreateObjectOfClass(ParticleEmitter::kClassID), nullptr) << "the emitter is abstract";
    DestroyObjectWithChecks(animator, true);
}

TEST(LegacyParticleTest, ColoursFollowTheEnergyLeft)
{
    ParticleAnimator* animator = NewAnimator();
    // Red values of 0, 50, 100, 150 and 200 make the five keys distinct, so a matching colour
    // tells which key was used.
    for (int k = 0; k < 5; ++k)
        animator->m_ColorAnimation[k] = ColorRGBA(uint8_t(50 * k), 0, 0, 255);
    dynamic_array<LegacyParticle> particles(kMemTempAlloc);
    // The step of 1e-4 is added beforehand: 0.5001 - 0.0001 leaves 0.5 of 1.0, which falls on the
    // middle key.
    particles.push_back(At(0.5f + 1e-4f, 1.0f)); // half its energy after the step
    particles.push_back(At(1.0f + 1e-4f, 1.0f)); // newly born
    LegacyEmitterState state;
    animator->Update(particles, state, 1e-4f);
    ASSERT_EQ(particles.size(), 2u);
    EXPECT_EQ(particles[0].color, animator->m_ColorAnimation[2]);
    EXPECT_EQ(particles[1].color, animator->m_ColorAnimation[0]);
    // A particle whose energy runs out leaves the list.
    particles[1].energy = 1e-5f;
    // 1e-5 is less than the step of 1e-4, so the second particle runs out while the first still
    // has about 0.4999 left.
    animator->Update(particles, state, 1e-4f);
    EXPECT_EQ(particles.size(), 1u);
    DestroyObjectWithChecks(animator, true);
}

TEST(LegacyParticleTest, ForcesDampingAndGrowthMoveTheParticles)
{
    ParticleAnimator* animator = NewAnimator();
    animator->m_DoesAnimateColor = false;
    animator->m_Force = Vector3f(0, -10, 0);
    animator->m_Damping = 0.5f;
    animator->m_SizeGrow = 1.0f;
    dynamic_array<LegacyParticle> particles(kMemTempAlloc);
    LegacyParticle p = At(5, 5);
    p.velocity = Vector3f(4, 0, 0);
    particles.push_back(p);
    LegacyEmitterState state;
    // A step of one second turns the rates into results: x is 4 * 0.5 = 2, y is 0 - 10 = -10 and
    // the size is 1 + 1 = 2. The force added in this step is not damped, or y would be -5.
    animator->Update(particles, state, 1.0f);
    EXPECT_NEAR(particles[0].velocity.x, 2.0f, 1e-5f) << "half the velocity kept per second";
    EXPECT_NEAR(particles[0].velocity.y, -10.0f, 1e-5f);
    EXPECT_NEAR(particles[0].size, 2.0f, 1e-5f);
    // With one particle the minimum corner equals its position after the move.
    EXPECT_EQ(state.boundsMin, particles[0].position);
    DestroyObjectWithChecks(animator, true);
}

TEST(LegacyParticleTest, DampingIsClampedWhenWrittenAndRead)
{
    // One value lies above the range and one below: 1.7 has to come back as 1 and -0.2 as 0.
    for (float stored : {1.7f, -0.2f})
    {
        ParticleAnimator* animator = NewAnimator();
        animator->m_Damping = stored;
        animator->SetAutodestruct(true);
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        writer.AddEngineObject(1, *animator);
        dynamic_array<uint8_t> file(kMemTempAlloc);
        ASSERT_TRUE(writer.Write(file));
        ParticleAnimator* read = NewAnimator();
        int32_t result = 0;
        SerializedFile* opened = OpenSerializedFileFromMemory(file.data(), file.size(), 0, result);
        ASSERT_NE(opened, nullptr);
        Object* targets[1] = {read};
        ReadEveryObjectInto(*opened, targets, 1);
        opened->Release();
        EXPECT_EQ(read->m_Damping, stored > 1 ? 1.0f : 0.0f);
        EXPECT_EQ(read->GetAutodestructState(), ParticleAnimator::kAutodestructArmed);
        DestroyObjectWithChecks(animator, true);
        DestroyObjectWithChecks(read, true);
    }
}

TEST(LegacyParticleTest, TheGeneratorsStartFromTheirSeeds)
{
    // Drawing once first moves both generators off their seeds, so the reset has something to
    // undo.
    GetLegacyAnimatorRandom().Get();
    GetLegacyEmitterRandom().Get();
    ResetLegacyParticleGenerators();
    XorshiftRandom two(2), five(5);
    EXPECT_EQ(GetLegacyAnimatorRandom().Get(), two.Get());
    EXPECT_EQ(GetLegacyEmitterRandom().Get(), five.Get());
}

TEST(ParticleBindingsTest, TheNativesAreRegisteredByName)
{
    std::set<std::string> names;
    // The lambda captures nothing, so the set reaches it through userData.
    VisitScriptingBindings([](const ScriptingBindingEntry& entry, void* userData)
                           { static_cast<std::set<std::string>*>(userData)->insert(entry.name); },
                           &names);
    for (const char* name :
         {"TavroEngine.ParticleSystem::get_startDelay", "TavroEngine.ParticleSystem::Internal_Clear",
          "TavroEngine.ParticleSystem::Internal_IsAlive", "TavroEngine.ParticleSystem::INTERNAL_CALL_Emit",
          "TavroEngine.ParticleEmitter::set_emit", "TavroEngine.ParticleEmitter::get_particleCount",
          "TavroEngine.ParticleAnimator::set_autodestruct"})
        EXPECT_EQ(names.count(name), 1u) << name;
}
