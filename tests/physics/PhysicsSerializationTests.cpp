#include <random>

#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/ObjectFiles.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// The manager's fields as older or damaged data holds them.
struct StoredPhysicsSettings
{
    Vector3f gravity{0, -3, 0};
    PPtr<PhysicMaterial> defaultMaterial;
    float bounceThreshold = 7;
    float sleepThreshold = 0.25f;
    float contactOffset = 0.05f;
    int32_t iterations = 250;
    bool hitTriggers = false;
    bool adaptiveForce = true;
    dynamic_array<uint32_t> matrix{kMemTempAlloc};
    int version = 2;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(bounceThreshold, version == 1 ? "m_BounceTreshold" : "m_BounceThreshold");
        transfer.Transfer(sleepThreshold, "m_SleepThreshold");
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        transfer.Transfer(iterations, "m_SolverIterationCount");
        transfer.Transfer(hitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(adaptiveForce, "m_EnableAdaptiveForce");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

} // namespace

TEST_F(PhysicsTest, StoredManagerSettingsAreRepairedWhenRead)
{
    struct Row
    {
        int32_t stored, read;
        size_t matrixEntries;
        int version;
    } rows[] = {{0, 1, 32, 2}, {-5, 1, 4, 2}, {250, 100, 0, 1}, {12, 12, 40, 1}};
    for (const Row& row : rows)
    {
        StoredPhysicsSettings stored;
        stored.iterations = row.stored;
        stored.version = row.version;
        for (size_t i = 0; i < row.matrixEntries; ++i)
            stored.matrix.push_back(uint32_t(i));
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        writer.AddValue(1, PhysicsManager::kClassID, "PhysicsManager", stored);
        dynamic_array<uint8_t> file(kMemTempAlloc);
        ASSERT_TRUE(writer.Write(file));
        PhysicsManager* read = CreateScratchObject<PhysicsManager>();
        ReadObjectFileInto(file, *read);
        EXPECT_EQ(read->GetSolverIterationCount(), row.read) << row.stored;
        EXPECT_EQ(read->GetBounceThreshold(), 7.0f) << "version " << row.version;
        EXPECT_FALSE(read->GetQueriesHitTriggers()) << "version " << row.version;
        EXPECT_EQ(read->GetGravity(), Vector3f(0, -3, 0));
        EXPECT_GE(read->GetLayerCollisionMatrix().size(), 32u) << "a short matrix is completed";
        DestroyObjectWithChecks(read, true);
    }
}

TEST_F(PhysicsTest, ComponentsAndMaterialsReadBackWhatTheyWrote)
{
    Rigidbody* body = CreateScratchObject<Rigidbody>();
    body->Reset();
    body->SetMass(3);
    body->SetConstraints(Rigidbody::kFreezeRotation | Rigidbody::kFreezePositionX);
    body->SetInterpolation(1);
    dynamic_array<uint8_t> bodyFile = WriteObjectFile(*body);
    Rigidbody* bodyRead = CreateScratchObject<Rigidbody>();
    ReadObjectFileInto(bodyFile, *bodyRead);
    EXPECT_EQ(bodyRead->GetMass(), 3.0f);
    EXPECT_EQ(bodyRead->GetConstraints(), Rigidbody::kFreezeRotation | Rigidbody::kFreezePositionX);
    EXPECT_EQ(bodyRead->GetInterpolation(), 1);

    BoxCollider* box = CreateScratchObject<BoxCollider>();
    box->Reset();
    box->SetSize(Vector3f(2, 4, 6));
    BoxCollider* boxRead = CreateScratchObject<BoxCollider>();
    ReadObjectFileInto(WriteObjectFile(*box), *boxRead);
    EXPECT_EQ(boxRead->GetSize(), Vector3f(2, 4, 6));

    CapsuleCollider* capsule = CreateScratchObject<CapsuleCollider>();
    capsule->Reset();
    capsule->SetHeight(3);
    CapsuleCollider* capsuleRead = CreateScratchObject<CapsuleCollider>();
    ReadObjectFileInto(WriteObjectFile(*capsule), *capsuleRead);
    EXPECT_EQ(capsuleRead->GetHeight(), 3.0f);
    EXPECT_EQ(capsuleRead->GetDirection(), 1);

    PhysicMaterial* material = CreateScratchObject<PhysicMaterial>();
    material->Reset();
    material->SetValues(0.1f, 0.2f, -0.2f, 2, 1);
    PhysicMaterial* materialRead = CreateScratchObject<PhysicMaterial>();
    ReadObjectFileInto(WriteObjectFile(*material), *materialRead);
    EXPECT_EQ(materialRead->GetStaticFriction(), 0.2f);
    EXPECT_EQ(materialRead->GetBounciness(), -0.2f);
    materialRead->OnLoaded(0);
    EXPECT_EQ(materialRead->GetKitMaterial()->GetRestitution(), 0.0f);
    EXPECT_EQ(materialRead->GetKitMaterial()->GetFrictionCombineMode(), 2);

    for (Object* object : std::initializer_list<Object*>{body, bodyRead, box, boxRead, capsule, capsuleRead,
                                                         material, materialRead})
        DestroyObjectWithChecks(object, true);
}

TEST_F(PhysicsTest, DamagedCopiesOfAPhysicsLevelReadWithoutCrashing)
{
    GameObject& gameObject = Make("body", Vector3f(0, 1, 0));
    BoxCollider& box = Add<BoxCollider>(gameObject);
    Rigidbody& body = Add<Rigidbody>(gameObject);
    CapsuleCollider& capsule = Add<CapsuleCollider>(Make("capsule", Vector3f::zero));
    SphereCollider& sphere = Add<SphereCollider>(Make("sphere", Vector3f::zero));
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddEngineObject(1, *m_Manager);
    writer.AddEngineObject(2, box);
    writer.AddEngineObject(3, body);
    writer.AddEngineObject(4, capsule);
    writer.AddEngineObject(5, sphere);
    dynamic_array<uint8_t> level(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(level));
    auto open = [](const uint8_t* bytes, uint64_t size)
    {
        int32_t result = 0;
        SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
        if (file == nullptr)
            return false;
        PhysicsManager* manager = CreateScratchObject<PhysicsManager>();
        BoxCollider* box = CreateScratchObject<BoxCollider>();
        Rigidbody* body = CreateScratchObject<Rigidbody>();
        CapsuleCollider* capsule = CreateScratchObject<CapsuleCollider>();
        SphereCollider* sphere = CreateScratchObject<SphereCollider>();
        Object* targets[5] = {manager, box, body, capsule, sphere};
        ReadEveryObjectInto(*file, targets, 5);
        file->Release();
        body->CheckConsistency();
        EXPECT_GE(body->GetMass(), Rigidbody::kMinMass);
        EXPECT_GE(capsule->GetDirection(), 0);
        EXPECT_LE(capsule->GetDirection(), 2);
        EXPECT_GE(manager->GetLayerCollisionMatrix().size(), 32u);
        EXPECT_GE(manager->GetSolverIterationCount(), 1);
        EXPECT_LE(manager->GetSolverIterationCount(), 100);
        for (Object* target : targets)
            DestroyObjectWithChecks(target, true);
        return true;
    };
    EXPECT_TRUE(open(level.data(), level.size()));
    OpenEveryTruncation(level, open, "physics level");
    std::mt19937 random(20261217);
    EXPECT_GT(OpenBitFlippedCopies(level, open, random, 200), 0);
}

TEST_F(PhysicsTest, TheManagerReadsBackWhatItWrote)
{
    m_Manager->SetSolverIterationCount(17);
    m_Manager->SetGravity(Vector3f(1, 2, 3));
    PhysicsManager* read = CreateScratchObject<PhysicsManager>();
    ReadObjectFileInto(WriteObjectFile(*m_Manager), *read);
    EXPECT_EQ(read->GetSolverIterationCount(), 17);
    EXPECT_EQ(read->GetGravity(), Vector3f(1, 2, 3));
    ASSERT_EQ(read->GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(read->GetLayerCollisionMatrix()[5], 0xFFFFFFFFu);
    DestroyObjectWithChecks(read, true);
}
