/*
 * Round-trip and damage tests for the stored form of a particle system. A system, or a struct laid
 * out like older data, is written to a byte array as object 1, read into a fresh ParticleSystem,
 * and the resulting fields are checked. The Stored structs write version 1 of their modules, so
 * reading them takes the conversion and repair path. Where a read system is also simulated, its
 * play flags are first set by hand.
 */
#include <cmath>
#include <random>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// Returns a whole serialized file holding this one object under identifier 1. EXPECT is used
// because ASSERT returns without a value, which a function with a result can't do; after a failed
// write the caller still gets an array.
dynamic_array<uint8_t> WriteOne(Object& object)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddEngineObject(1, object);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    EXPECT_TRUE(writer.Write(file));
    return file;
}

// False means the bytes could not be opened as a file. True says only that the file opened, not
// that the object came through intact, so callers check the target's fields themselves. The target
// stays the caller's to destroy.
bool ReadInto(const uint8_t* bytes, uint64_t size, Object& target)
{
    int32_t result = 0;
    SerializedFile* opened = OpenSerializedFileFromMemory(bytes, size, 0, result);
    if (opened == nullptr)
        return false;
    Object* targets[1] = {&target};
    ReadEveryObjectInto(*opened, targets, 1);
    opened->Release();
    return true;
}

// A read system has no game object to play on; its update runs all the same.
void StartWithoutGameObject(ParticleSystem& system)
{
    // Only these two flags change; everything else in the state stays as reading left it, and
    // Play() is not involved.
    system.GetState().playing = true;
    system.GetState().stopped = false;
}

// The result has no game object, and its creator must end it with DestroyObjectWithChecks.
ParticleSystem* Scratch()
{
    return dynamic_object_cast<ParticleSystem>(CreateObjectOfClass(ParticleSystem::kClassID));
}

// The layout older files have: a plain start delay, one inherit-velocity
// value in the initial module, bursts without maximum counts.
struct StoredInitialV1
{
    bool enabled = true;
    MinMaxCurve startLifetime;
    float randomizeRotationDirection = 0;
    float gravityModifier = 0;
    // Current data keeps this in a module of its own: the 0.5 must come back as that module's
    // scalar, with the module enabled.
    float inheritVelocity = 0.5f;
    int32_t maxNumParticles = 1000;
    static const char* GetTypeString() { return "InitialModule"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        // The bool before this is smaller than the alignment, so padding is written before the
        // curve starts.
        transfer.Align();
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }
};

struct StoredEmissionV1
{
    bool enabled = true;
    MinMaxCurve rate;
    // There is no maximum beside it, so reading has to fill cntmax[0] from this 5.
    uint16_t cnt0 = 5;
    uint8_t burstCount = 1;
    static const char* GetTypeString() { return "EmissionModule"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(rate, "rate");
        transfer.Transfer(cnt0, "cnt0");
        transfer.Transfer(burstCount, "m_BurstCount");
        // A two-byte count and a one-byte burst count come to three bytes; the padding restores
        // alignment for whatever follows.
        transfer.Align();
    }
};

struct StoredShapeV1
{
    bool enabled = true;
    // A stored type of 4 at version 1 must read back with randomDirection set.
    int32_t type = 4;
    float radius = 0;
    static const char* GetTypeString() { return "ShapeModule"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
    }
};

struct StoredSystemV1
{
    PPtr<GameObject> gameObject;
    // Below the lower bound of 0.1, just as the speed of -1 is below 0; reading must raise both to
    // their bounds.
    float lengthInSec = 0.05f;
    float startDelay = 1.5f;
    float speed = -1;
    uint32_t randomSeed = 7;
    StoredInitialV1 initial;
    StoredShapeV1 shape;
    StoredEmissionV1 emission;
    // The outermost type name is not given here: the test passes "ParticleSystem" to AddValue
    // along with the class ID.
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(initial, "InitialModule");
        transfer.Transfer(shape, "ShapeModule");
        transfer.Transfer(emission, "EmissionModule");
    }
};
} // namespace

// Values are spread over many modules, so that a field left out or read in the wrong order shows
// up in one of the comparisons.
TEST_F(ParticleTest, ASystemReadsBackWhatItWrote)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().lengthInSec = 3.0f;
    system.GetSettings().randomSeed = 99;
    system.GetSettings().scalingMode = ParticleMainSettings::kHierarchyScale;
    system.GetInitialModule().startSpeed.SetScalar(7.0f);
    system.GetInitialModule().startColor.maxColor = ColorRGBA(10, 20, 30, 40);
    // Two bursts, so that slot 1, filled below, is in use.
    system.GetEmissionModule().burstCount = 2;
    system.GetEmissionModule().cnt[1] = 3;
    system.GetEmissionModule().cntmax[1] = 9;
    system.GetShapeModule().type = ShapeModule::kBox;
    system.GetForceModule().enabled = true;
    system.GetForceModule().z.minMaxState = MinMaxCurve::kCurve;
    system.GetForceModule().z.maxCurve.GetKeys()[1].value = 4.0f;
    // Keys edited directly need a Refit before the curve is evaluated or stored.
    system.GetForceModule().z.Refit();
    system.GetClampVelocityModule().dampen = 0.25f;
    system.GetRotationBySpeedModule().range = Vector2f(2, 5);
    system.GetCollisionModule().quality = 2;
    system.GetUVModule().tilesX = 4;

    ParticleSystem* read = Scratch();
    dynamic_array<uint8_t> file = WriteOne(system);
    ASSERT_TRUE(ReadInto(file.data(), file.size(), *read));
    EXPECT_EQ(read->GetSettings().lengthInSec, 3.0f);
    EXPECT_EQ(read->GetSettings().randomSeed, 99u);
    EXPECT_EQ(read->GetSettings().scalingMode, ParticleMainSettings::kHierarchyScale);
    EXPECT_EQ(read->GetInitialModule().startSpeed.scalar, 7.0f);
    EXPECT_EQ(read->GetInitialModule().startColor.maxColor, ColorRGBA(10, 20, 30, 40));
    EXPECT_EQ(read->GetEmissionModule().burstCount, 2);
    EXPECT_EQ(read->GetEmissionModule().cntmax[1], 9);
    EXPECT_EQ(read->GetShapeModule().type, ShapeModule::kBox);
    EXPECT_TRUE(read->GetForceModule().enabled);
    // Compares the curve by its value at time 1, where key 1 was set to 4. No Refit is called on
    // the read system, so reading itself must leave the curve ready to evaluate. The tolerance is
    // there because the value is computed, not copied.
    EXPECT_NEAR(read->GetForceModule().z.Evaluate(1.0f, 1.0f), 4.0f, 1e-5f);
    EXPECT_EQ(read->GetClampVelocityModule().dampen, 0.25f);
    EXPECT_EQ(read->GetRotationBySpeedModule().range.y, 5.0f);
    EXPECT_EQ(read->GetCollisionModule().quality, 2);
    EXPECT_EQ(read->GetUVModule().tilesX, 4);
    EXPECT_TRUE(read->GetState().modifiedSincePlay);
    EXPECT_TRUE(read->GetState().scalingChanged) << "the scaling mode differs from the default it had";
    DestroyObjectWithChecks(read, true);
}

TEST_F(ParticleTest, OlderDataIsConvertedAndRepaired)
{
    StoredSystemV1 stored;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    // Writes the plain struct under the class ID of ParticleSystem, so the reader treats its
    // fields as those of a real system.
    writer.AddValue(1, ParticleSystem::kClassID, "ParticleSystem", stored);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(file));
    ParticleSystem* read = Scratch();
    ASSERT_TRUE(ReadInto(file.data(), file.size(), *read));
    EXPECT_EQ(read->GetSettings().lengthInSec, 0.1f);
    EXPECT_EQ(read->GetSettings().speed, 0.0f);
    EXPECT_EQ(read->GetSettings().startDelay.scalar, 1.5f);
    // The stored struct has no scaling mode at all; version 1 data must end up with this one.
    EXPECT_EQ(read->GetSettings().scalingMode, ParticleMainSettings::kShapeScale);
    EXPECT_TRUE(read->GetInheritVelocityModule().enabled);
    EXPECT_EQ(read->GetInheritVelocityModule().m_Curve.minMaxState, MinMaxCurve::kScalar);
    EXPECT_EQ(read->GetInheritVelocityModule().m_Curve.scalar, 0.5f);
    EXPECT_EQ(read->GetEmissionModule().cntmax[0], 5) << "the maximum count follows the minimum";
    EXPECT_TRUE(read->GetShapeModule().randomDirection);
    // The stored radius of 0 is raised to the smallest one allowed.
    EXPECT_EQ(read->GetShapeModule().radius, 0.01f);
    DestroyObjectWithChecks(read, true);
}

TEST_F(ParticleTest, DamagedSystemsReadWithoutCrashingAndStillRun)
{
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().rate.SetScalar(50.0f);
    system.GetEmissionModule().burstCount = 4;
    system.GetForceModule().enabled = true;
    system.GetRotationModule().enabled = true;
    system.GetClampVelocityModule().enabled = true;
    system.GetShapeModule().type = ShapeModule::kSphere;
    dynamic_array<uint8_t> file = WriteOne(system);
    // Runs once for the intact file and again for damaged copies. Damaged bytes can decode to
    // almost anything, so it checks ranges instead of exact values. It returns whether the file
    // opened, and destroys the scratch system on both ways out.
    auto open = [](const uint8_t* bytes, uint64_t size)
    {
        ParticleSystem* read = Scratch();
        ParticleSystem& target = *read;
        if (!ReadInto(bytes, size, target))
        {
            DestroyObjectWithChecks(read, true);
            return false;
        }
        const ParticleMainSettings& settings = target.GetSettings();
        EXPECT_GE(settings.lengthInSec, 0.1f);
        EXPECT_LE(settings.lengthInSec, 100000.0f);
        EXPECT_GE(target.GetInitialModule().startLifetime.scalar, 0.05f);
        EXPECT_LE(target.GetEmissionModule().BurstSlots(), 4);
        EXPECT_GE(target.GetInitialModule().maxNumParticles, 0);
        // A damaged maximum can be a huge number and still pass the check above. Capping it at 500
        // bounds the memory and time of the three frames and gives the particle count below a
        // known limit.
        target.GetInitialModule().maxNumParticles = std::min(target.GetInitialModule().maxNumParticles, 500);
        StartWithoutGameObject(target);
        for (int frame = 0; frame < 3; ++frame)
            Frame(target, 0.05f);
        EXPECT_LE(target.GetParticleCount(), 500u);
        DestroyObjectWithChecks(read, true);
        return true;
    };
    EXPECT_TRUE(open(file.data(), file.size()));
    OpenEveryTruncation(file, open, "particle system");
    // A fixed seed gives the same sequence on every run, so a failing copy can be reproduced.
    std::mt19937 random(20261217);
    EXPECT_GT(OpenBitFlippedCopies(file, open, random, 150), 0);
}

TEST_F(ParticleTest, NonFiniteKeysAndScalarsInDataAreDropped)
{
    ParticleSystem& system = MakeSystem();
    MinMaxCurve& rate = system.GetEmissionModule().rate;
    rate.minMaxState = MinMaxCurve::kCurve;
    rate.scalar = 50.0f;
    // A third key beside the curve's own two. Reading must drop it, which is why the key count
    // below is 2 again.
    rate.maxCurve.GetKeys().push_back(Keyframe(0.5f, NAN));
    system.GetInitialModule().startLifetime.scalar = INFINITY;
    system.GetInitialModule().startSpeed.scalar = NAN;
    dynamic_array<uint8_t> file = WriteOne(system);
    ParticleSystem& read = *Scratch();
    ASSERT_TRUE(ReadInto(file.data(), file.size(), read));
    EXPECT_EQ(read.GetEmissionModule().rate.maxCurve.GetKeyCount(), 2);
    EXPECT_EQ(read.GetInitialModule().startLifetime.scalar, 100000.0f) << "the writer clamps it too";
    EXPECT_EQ(read.GetInitialModule().startSpeed.scalar, 0.0f) << "no clamp of its own: read as 0";
    StartWithoutGameObject(read);
    Frame(read, 0.5f);
    EXPECT_GT(read.GetParticleCount(), 0u);
    // Finite positions show that the NaN start speed did not reach the simulation: one NaN
    // velocity would make the position NaN after a single step.
    for (uint64_t i = 0; i < read.GetParticleCount(); ++i)
        EXPECT_TRUE(std::isfinite(read.GetParticles().position[i].x));
    DestroyObjectWithChecks(&read, true);
}
