/*
 * Checks that settings, bodies, colliders and materials survive storage, including data in older
 * layouts, with values out of range, or damaged. Two stand-alone structs write fields under chosen
 * names and versions; the resulting file is read into a scratch object of the real class, and
 * CheckConsistency is run before limits are tested. Other tests write real objects and read them
 * back. Scratch objects are not in the fixture's lists, so each test destroys its own.
 */
#include <cmath>
#include <random>

#include "runtime/physics/Box2DTunables.h"
#include "tests/physics/physics2d/Physics2DTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"

namespace
{
// The 2-D settings' fields as older or damaged data holds them.
struct StoredPhysics2DSettings
{
    Vector2f gravity{0, -4};
    PPtr<PhysicsMaterial2D> defaultMaterial;
    int32_t velocityIterations = 8, positionIterations = 3;
    // Each entry is stored under the name at the same index in kNames. The tests overwrite entry
    // 5, m_MinPenetrationForPenalty, and entry 8, m_TimeToSleep, so a new entry in the middle
    // would shift both.
    float values[11] = {1, 0.2f, 8, 100, 360, 0.01f, 0.2f, 0.75f, 0.5f, 0.01f, 2};
    bool hitTriggers = false, startInColliders = false, stops = true;
    dynamic_array<uint32_t> matrix = dynamic_array<uint32_t>(kMemTempAlloc);
    int version = 2;
    // Kept apart from the version, so that either name of the stop switch can be paired with
    // either version.
    bool formerStopName = false;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[11] = {
            "m_VelocityThreshold",    "m_MaxLinearCorrection",        "m_MaxAngularCorrection",
            "m_MaxTranslationSpeed",  "m_MaxRotationSpeed",           "m_MinPenetrationForPenalty",
            "m_BaumgarteScale",       "m_BaumgarteTimeOfImpactScale", "m_TimeToSleep",
            "m_LinearSleepTolerance", "m_AngularSleepTolerance"};
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        for (int i = 0; i < 11; ++i)
            transfer.Transfer(values[i], kNames[i]);
        // Version 1 data uses the Raycasts names for the two query switches, and any other version
        // the Queries names.
        transfer.Transfer(hitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(startInColliders,
                          version == 1 ? "m_RaycastsStartInColliders" : "m_QueriesStartInColliders");
        transfer.Transfer(stops, formerStopName ? "m_DeleteStopsCallbacks" : "m_ChangeStopsCallbacks");
        // The three switches take an odd number of bytes, so padding follows them before the
        // matrix.
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// A 2-D body as version 1 stored it: freeze rotation as a flag of its own.
struct StoredRigidbody2DVersion1
{
    bool useAutoMass = false;
    float mass = 2, linearDrag = 0, angularDrag = 0.05f, gravityScale = 1;
    bool kinematic = false;
    uint8_t interpolate = 0, sleeping = 1, detection = 0;
    // Combined with the flag below, this tests the merge: the real class is expected to hold 5
    // when 1 is stored with the flag set.
    int32_t constraints = 1;
    bool fixedAngle = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        int32_t gameObject = 0;
        (void)gameObject;
        transfer.Transfer(useAutoMass, "m_UseAutoMass");
        transfer.Align();
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(linearDrag, "m_LinearDrag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(gravityScale, "m_GravityScale");
        transfer.Transfer(kinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Transfer(sleeping, "m_SleepingMode");
        transfer.Transfer(detection, "m_CollisionDetection");
        transfer.Align();
        transfer.Transfer(constraints, "m_Constraints");
        transfer.Transfer(fixedAngle, "m_FixedAngle");
    }
};

} // namespace

TEST_F(Physics2DTest, AResetSettingsRecordHasTheDefaultsAndLetsEveryLayerCollide)
{
    EXPECT_EQ(m_Settings->GetGravity(), Vector2f(0, -9.81f));
    EXPECT_EQ(m_Settings->GetVelocityIterations(), 8);
    EXPECT_EQ(m_Settings->GetPositionIterations(), 3);
    EXPECT_TRUE(m_Settings->GetQueriesHitTriggers());
    EXPECT_TRUE(m_Settings->GetQueriesStartInColliders());
    EXPECT_FALSE(m_Settings->GetChangeStopsCallbacks());
    ASSERT_EQ(m_Settings->GetLayerCollisionMatrix().size(), 32u);
    // Goes through all 1024 ordered pairs, since the entry for (a, b) is separate from the one for
    // (b, a).
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_FALSE(m_Settings->GetIgnoreLayerCollision(a, b)) << a << " " << b;
    // The library's tunables: the settings' values, angles in radians.
    const Box2DTunables& tunables = GetBox2DTunables();
    // These are read straight after the fixture's Reset and OnLoaded, with no step between, so the
    // settings must already have been handed to the library.
    EXPECT_EQ(tunables.polygonRadius, 0.01f);
    EXPECT_EQ(tunables.maxTranslation, 100.0f);
    // The square is stored as a value of its own and must follow the plain limit: 100 * 100.
    EXPECT_EQ(tunables.maxTranslationSquared, 10000.0f);
    // The factor is pi / 180, which makes the limit of 360 degrees about 6.283 radians.
    EXPECT_FLOAT_EQ(tunables.maxRotation, 360.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(tunables.maxAngularCorrection, 8.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(tunables.angularSleepTolerance, 2.0f * 0.017453292f);
    EXPECT_EQ(tunables.velocityThreshold, 1.0f);
}

TEST_F(Physics2DTest, LayersOutsideTheMatrixAreReportedAndCollide)
{
    // Clears bit 7 in the mask of layer 3 and leaves the mask of layer 7 as it was, so the answer
    // depends on the order of the two layers.
    m_Settings->SetLayerCollisionMask(3, ~(1u << 7));
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(3, 7));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(7, 3)) << "only the first layer's entry is read";
    // Covers a number below the range, the first one above it as the second argument, and both out
    // of range at once, which must still give a single report.
    for (auto pair : {std::pair<int, int>{-1, 0}, {0, 32}, {40, 40}})
    {
        ReportCapture capture;
        EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(pair.first, pair.second));
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Reports()[0].message,
                  "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31");
        EXPECT_EQ(capture.Reports()[0].mode, uint32_t(kLogModeError));
    }
}

TEST_F(Physics2DTest, StoredSettingsAreClampedAndOlderNamesRead)
{
    // The first six fields are what is stored and the last three what must be read. In the second
    // row, -3 iterations become 1, a radius of 0 becomes 0.0001 and a sleep time of 2e7 is cut to
    // 1e6; the last two rows are within range and come back unchanged.
    struct Row
    {
        int version;
        bool formerStopName;
        int32_t iterations;
        float radius, timeToSleep;
        size_t matrixEntries;
        int32_t iterationsRead;
        float radiusRead, timeToSleepRead;
    } rows[] = {
        {2, false, 0, 5.0f, 0.0f, 32, 1, 1.0f, 0.0001f},
        {2, true, -3, 0.0f, 2e7f, 4, 1, 0.0001f, 1e6f},
        {1, false, 12, 0.02f, 0.5f, 0, 12, 0.02f, 0.5f},
        {1, true, 8, 0.01f, 0.25f, 40, 8, 0.01f, 0.25f},
    };
    for (const Row& row : rows)
    {
        StoredPhysics2DSettings stored;
        stored.version = row.version;
        stored.formerStopName = row.formerStopName;
        stored.velocityIterations = row.iterations;
        stored.positionIterations = row.iterations;
        stored.values[5] = row.radius;
        stored.values[8] = row.timeToSleep;
        // Only entry 2 has a cleared bit, bit 5, so layers 2 and 5 ignore each other only when the
        // data holds at least three entries: true for 4, false for 0.
        for (size_t i = 0; i < row.matrixEntries; ++i)
            stored.matrix.push_back(i == 2 ? ~(1u << 5) : 0xFFFFFFFFu);
        Physics2DSettings* read = CreateScratchObject<Physics2DSettings>();
        ReadObjectFileInto(WriteStoredValueFile(Physics2DSettings::kClassID, "Physics2DSettings", stored),
                           *read);
        read->CheckConsistency();
        std::string what = "version " + std::to_string(row.version);
        EXPECT_EQ(read->GetVelocityIterations(), row.iterationsRead) << what;
        EXPECT_EQ(read->GetPositionIterations(), row.iterationsRead) << what;
        EXPECT_EQ(read->GetMinPenetrationForPenalty(), row.radiusRead) << what;
        EXPECT_EQ(read->GetTimeToSleep(), row.timeToSleepRead) << what;
        EXPECT_EQ(read->GetGravity(), Vector2f(0, -4)) << what;
        // A reset record has both query switches on and the stop switch off. The stored values are
        // the opposite, so they show that the names were matched.
        EXPECT_FALSE(read->GetQueriesHitTriggers()) << what << ": the query switches under either name";
        EXPECT_FALSE(read->GetQueriesStartInColliders()) << what;
        EXPECT_TRUE(read->GetChangeStopsCallbacks()) << what << ": the stop switch under either name";
        // The matrix is neither padded nor cut to 32 entries: 0 stays 0 and 40 stays 40. Code that
        // reads it must therefore allow for a short one.
        EXPECT_EQ(read->GetLayerCollisionMatrix().size(), row.matrixEntries) << what;
        EXPECT_EQ(read->GetIgnoreLayerCollision(2, 5), row.matrixEntries > 2) << what;
        // Entries the data lacks collide with every layer.
        EXPECT_FALSE(read->GetIgnoreLayerCollision(31, 0)) << what;
        DestroyObjectWithChecks(read, true);
    }
}

TEST_F(Physics2DTest, SettingGravityWakesOnlyTheDynamicBodiesItPulls)
{
    Rigidbody2D& dynamicBody = BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1), "dynamic");
    Rigidbody2D& floating = BoxBody(Vector3f(5, 0, 0), Vector2f(1, 1), "floating");
    floating.SetGravityScale(0);
    Rigidbody2D& kinematic = BoxBody(Vector3f(10, 0, 0), Vector2f(1, 1), "kinematic");
    kinematic.SetIsKinematic(true);
    // All three must be asleep before gravity changes, or being awake afterwards would prove
    // nothing.
    for (Rigidbody2D* body : {&dynamicBody, &floating, &kinematic})
        body->SetSleeping(true);
    m_Settings->SetGravity(Vector2f(0, 0));
    EXPECT_TRUE(dynamicBody.IsSleeping()) << "zero gravity wakes nothing";
    // The world has the new gravity at once, without a step.
    EXPECT_EQ(GetBox2DWorld()->GetGravity().y, 0);
    // Wakes the one body that the new gravity would move. The floating body has a gravity scale of
    // 0, and a kinematic body is not moved by forces.
    m_Settings->SetGravity(Vector2f(0, -1));
    EXPECT_FALSE(dynamicBody.IsSleeping());
    EXPECT_TRUE(floating.IsSleeping());
    EXPECT_TRUE(kinematic.IsSleeping());
}

TEST_F(Physics2DTest, ComponentsAndMaterialsReadBackWhatTheyWrote)
{
    Rigidbody2D* body = CreateScratchObject<Rigidbody2D>();
    body->Reset();
    body->SetMass(3);
    // Two flags are combined, so that a reader keeping only one of them would fail.
    body->SetConstraints(Rigidbody2D::kFreezeRotation | Rigidbody2D::kFreezePositionX);
    body->SetInterpolation(Rigidbody2D::kExtrapolate);
    Rigidbody2D* bodyRead = CreateScratchObject<Rigidbody2D>();
    ReadObjectFileInto(WriteObjectFile(*body), *bodyRead);
    EXPECT_EQ(bodyRead->GetMass(), 3.0f);
    EXPECT_EQ(bodyRead->GetConstraints(), Rigidbody2D::kFreezeRotation | Rigidbody2D::kFreezePositionX);
    EXPECT_EQ(bodyRead->GetInterpolation(), Rigidbody2D::kExtrapolate);

    PhysicsMaterial2D* material = CreateScratchObject<PhysicsMaterial2D>();
    EXPECT_EQ(material->GetFriction(), 0.0f) << "nothing before Reset";
    material->Reset();
    EXPECT_EQ(material->GetFriction(), 0.4f);
    EXPECT_EQ(material->GetBounciness(), 0.0f);
    // One value lies below its range and the other above it. After reading and checking, friction
    // is 0 and bounciness 100000.
    material->SetValues(-1, 2e5f);
    PhysicsMaterial2D* materialRead = CreateScratchObject<PhysicsMaterial2D>();
    ReadObjectFileInto(WriteObjectFile(*material), *materialRead);
    materialRead->CheckConsistency();
    EXPECT_EQ(materialRead->GetFriction(), 0.0f);
    EXPECT_EQ(materialRead->GetBounciness(), 100000.0f);

    PolygonCollider2D* polygon = CreateScratchObject<PolygonCollider2D>();
    polygon->Reset();
    const Vector2f triangle[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    polygon->SetPoints(triangle, 3);
    PolygonCollider2D* polygonRead = CreateScratchObject<PolygonCollider2D>();
    ReadObjectFileInto(WriteObjectFile(*polygon), *polygonRead);
    // SetPoints is expected to leave a single path, the triangle, in place of whatever shape Reset
    // had given the collider.
    ASSERT_EQ(polygonRead->GetPolygon().GetPathCount(), 1);
    EXPECT_EQ(polygonRead->GetPolygon().GetPath(0).size(), 3u);

    for (Object* object :
         std::initializer_list<Object*>{body, bodyRead, material, materialRead, polygon, polygonRead})
        DestroyObjectWithChecks(object, true);
}

TEST_F(Physics2DTest, AVersion1BodyTakesItsFixedAngleIntoItsConstraints)
{
    for (bool fixedAngle : {true, false})
    {
        StoredRigidbody2DVersion1 stored;
        stored.fixedAngle = fixedAngle;
        // The flag must win both ways. With it set, 1 becomes 5, gaining the rotation bit of value
        // 4; with it clear, 5 becomes 1 and loses that bit.
        stored.constraints = fixedAngle ? 1 : 5;
        Rigidbody2D* read = CreateScratchObject<Rigidbody2D>();
        ReadObjectFileInto(WriteStoredValueFile(Rigidbody2D::kClassID, "Rigidbody2D", stored), *read);
        EXPECT_EQ(read->GetConstraints(), fixedAngle ? 5 : 1);
        EXPECT_EQ(read->GetMass(), 2.0f);
        DestroyObjectWithChecks(read, true);
    }
}

// A body read with drags out of range (negative, not a number) whose game
// object does not list it joins it when its data is checked, and builds its
// body then: the drags are made sound first, as the physics library refuses
// them.
TEST_F(Physics2DTest, ABodysDragsAreMadeSoundBeforeItJoinsItsGameObject)
{
    for (float drag : {-1.0f, NAN})
    {
        GameObject& owner = Make("owner", Vector3f(0, 1, 0));
        StoredRigidbody2DVersion1 stored;
        stored.linearDrag = drag;
        stored.angularDrag = drag;
        Rigidbody2D* read = CreateScratchObject<Rigidbody2D>();
        ReadObjectFileInto(WriteStoredValueFile(Rigidbody2D::kClassID, "Rigidbody2D", stored), *read);
        // Tells the component who its owner is without entering it in the owner's list, which is
        // the state that CheckConsistency has to mend.
        read->SetGameObjectInternal(&owner);
        ReportCapture fixing;
        read->CheckConsistency();
        EXPECT_EQ(owner.QueryComponent<Rigidbody2D>(), read) << drag;
        ASSERT_NE(read->GetBody(), nullptr) << drag;
        // A comparison with a value that is not a number is false, so this check rejects such a
        // drag as well as a negative one.
        EXPECT_GE(read->GetBody()->GetLinearDamping(), 0.0f) << drag;
        EXPECT_GE(read->GetBody()->GetAngularDamping(), 0.0f) << drag;
        DestroyObjectWithChecks(&owner, true);
    }
}

TEST_F(Physics2DTest, DamagedCopiesOfAToolsWrittenLevelReadWithoutCrashing)
{
    GameObject& bodyObject = Make("body", Vector3f(0, 1, 0));
    BoxCollider2D& box = Box(bodyObject, Vector2f(1, 2));
    Rigidbody2D& body = Add<Rigidbody2D>(bodyObject);
    CircleCollider2D& circle = Add<CircleCollider2D>(Make("circle"));
    EdgeCollider2D& edge = Add<EdgeCollider2D>(Make("edge"));
    PolygonCollider2D& polygon = Add<PolygonCollider2D>(Make("polygon"));
    PhysicsMaterial2D& material = Material(0.3f, 0.1f);
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    // The numbers 1 to 7 follow the same order as the targets array in the lambda below. A new
    // object has to be added in both places.
    writer.AddEngineObject(1, *m_Settings);
    writer.AddEngineObject(2, box);
    writer.AddEngineObject(3, body);
    writer.AddEngineObject(4, circle);
    writer.AddEngineObject(5, edge);
    writer.AddEngineObject(6, polygon);
    writer.AddEngineObject(7, material);
    dynamic_array<uint8_t> level(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(level));
    // Returns false when the file is refused and true when it was read, so a refused copy is an
    // accepted result. The limits are tested inside, for the intact level and for every damaged
    // copy that opens.
    auto open = [](const uint8_t* bytes, uint64_t size)
    {
        int32_t result = 0;
        SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
        if (file == nullptr)
            return false;
        Physics2DSettings* settings = CreateScratchObject<Physics2DSettings>();
        BoxCollider2D* box = CreateScratchObject<BoxCollider2D>();
        Rigidbody2D* body = CreateScratchObject<Rigidbody2D>();
        CircleCollider2D* circle = CreateScratchObject<CircleCollider2D>();
        EdgeCollider2D* edge = CreateScratchObject<EdgeCollider2D>();
        PolygonCollider2D* polygon = CreateScratchObject<PolygonCollider2D>();
        PhysicsMaterial2D* material = CreateScratchObject<PhysicsMaterial2D>();
        Object* targets[7] = {settings, box, body, circle, edge, polygon, material};
        ReadEveryObjectInto(*file, targets, 7);
        // The file is released before the objects are checked, so CheckConsistency has to work
        // from what the objects themselves hold.
        file->Release();
        for (Object* target : targets)
            target->CheckConsistency();
        // These limits must hold whatever the bytes said, because they are tested after
        // CheckConsistency on damaged values too.
        EXPECT_GE(settings->GetVelocityIterations(), 1);
        EXPECT_GE(body->GetMass(), Rigidbody2D::kMinMass);
        EXPECT_LE(body->GetMass(), Rigidbody2D::kMaxMass);
        EXPECT_GE(box->GetSize().x, 0.0001f);
        EXPECT_GE(circle->GetRadius(), 0.0001f);
        EXPECT_GE(material->GetFriction(), 0.0f);
        // Layer 31 can be ignored only through an entry of its own, so a matrix with fewer than 32
        // entries must answer that the layers collide.
        EXPECT_FALSE(settings->GetIgnoreLayerCollision(31, 31) &&
                     settings->GetLayerCollisionMatrix().size() < 32);
        for (Object* target : targets)
            DestroyObjectWithChecks(target, true);
        return true;
    };
    // Stays in place to the end of the test, so that it covers the reports raised while damaged
    // copies are read.
    ReportCapture quiet;
    // The undamaged level has to open first; otherwise the damaged copies could all be refused for
    // a reason unrelated to the damage.
    EXPECT_TRUE(open(level.data(), level.size()));
    OpenEveryTruncation(level, open, "2-D physics level");
    // The fixed seed gives the same sequence of random numbers in each run, so a failure can be
    // repeated.
    std::mt19937 random(20260512);
    EXPECT_GT(OpenBitFlippedCopies(level, open, random, 200), 0);
}
