/*
 * Checks how readings of the device's sensors reach the engine, turned to the orientation of the
 * interface. The rotation functions are fed from tables of worked cases. The motion tests set or
 * post readings on the simulated UIKitMotionManager, start the sensors, and look at the engine's
 * acceleration events and motion values. The location test calls the delegate directly and reads
 * the engine's records; it expects their initial state, so nothing may have used the delegate
 * before it in the same process.
 */
#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/MotionSensors.h"
#include "platform-ios/SensorInput.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitMotion.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/settings/PlayerSettings.h"

TEST(SensorRotation, VectorsTurnIntoTheInterfaceOrientation)
{
    struct Row
    {
        int orientation;
        float x, y;
    };
    // A device acceleration of (1, 0, 0), then of (0, 1, 0); z never changes.
    const Row alongX[] = {{1, 1, 0}, {2, -1, 0}, {3, 0, 1}, {4, 0, -1}, {0, 1, 0}, {5, 1, 0}};
    // The two tables together fix the whole turn, which one direction alone could not tell from a
    // mirroring: 2 negates both, 3 maps (x, y) to (-y, x), and 4 maps it to (y, -x). The values 0
    // and 5 leave the vector as it is.
    const Row alongY[] = {{1, 0, 1}, {2, 0, -1}, {3, -1, 0}, {4, 1, 0}};
    for (const Row& row : alongX)
    {
        float v[3] = {1, 0, 7};
        RotateVectorForOrientation(row.orientation, v);
        // Exact comparison works because the turn only swaps and negates; a negated zero still
        // equals 0.
        EXPECT_EQ(v[0], row.x) << row.orientation;
        EXPECT_EQ(v[1], row.y) << row.orientation;
        EXPECT_EQ(v[2], 7.0f);
    }
    for (const Row& row : alongY)
    {
        float v[3] = {0, 1, 0};
        RotateVectorForOrientation(row.orientation, v);
        EXPECT_EQ(v[0], row.x) << row.orientation;
        EXPECT_EQ(v[1], row.y) << row.orientation;
    }
}

TEST(SensorRotation, AttitudesAreMultipliedByTheOrientationsQuaternion)
{
    struct Row
    {
        int orientation;
        float q[4];
        float expected[4];
    };
    const float h = 0.70710677f;
    // Components are in the order x, y, z, w. The last row fixes the order of the product, device
    // attitude times orientation: (1, 0, 0, 0) times (0, 0, h, -h) is (-h, -h, 0, 0), and the
    // reverse order would give (-h, h, 0, 0). The other rows cannot show this, since turns about z
    // alone commute.
    const Row rows[] = {
        {3, {0, 0, 0, 1}, {0, 0, h, -h}},  {2, {0, 0, 0, 1}, {0, 0, 1, 0}},
        {4, {0, 0, h, h}, {0, 0, -1, 0}},  {1, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
        {3, {1, 0, 0, 0}, {-h, -h, 0, 0}},
    };
    for (const Row& row : rows)
    {
        float q[4] = {row.q[0], row.q[1], row.q[2], row.q[3]};
        RotateAttitudeForOrientation(row.orientation, q);
        // h is a rounded value, so h * h + h * h need not be exactly 1; hence the tolerance.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], row.expected[i], 1e-6f) << row.orientation << " component " << i;
    }
}

TEST(SensorRotation, HeadingsAreOffsetPerOrientation)
{
    struct Row
    {
        int orientation;
        float heading, expected;
    };
    // The offsets are 0, 180, 90 and 270 degrees for orientations 1 to 4, wrapped at 360: 359 +
    // 180 = 539 becomes 179.
    const Row rows[] = {{4, 10, 280}, {3, 10, 100}, {2, 10, 190}, {1, 10, 10}, {1, 350, 350}, {2, 359, 179}};
    for (const Row& row : rows)
        EXPECT_EQ(RotateHeadingForOrientation(row.orientation, row.heading), row.expected) << row.orientation;
}

namespace
{
class MotionSensorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = static_cast<PlayerSettings*>(CreateObjectOfClass(PlayerSettings::kClassID));
        SetManagerPtrInTable(kManagerPlayerSettings, m_Settings);
        InitTouchInput();
    }
    void TearDown() override
    {
        // The sensors stop first, so that no sample arrives on their thread while the settings and
        // the touch input are taken down.
        TavroStopMotionSensors();
        // The gyroscope switch is separate from starting and stopping, so a test that turned it on
        // must not leave it on for the next.
        TavroSetGyroscopeEnabled(false);
        SetManagerPtrInTable(kManagerPlayerSettings, nullptr);
        DeleteObjectLocked(m_Settings);
        ShutdownTouchInput();
    }
    PlayerSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(MotionSensorsTest, TheAccelerometerRunsAtTheSettingsFrequencyOnItsOwnThread)
{
    // A frequency of 0 still creates the motion manager but leaves the accelerometer off.
    m_Settings->accelerometerFrequency = 0;
    TavroStartMotionSensors();
    ASSERT_NE(TavroGetMotionManager(), nullptr);
    EXPECT_FALSE(TavroGetMotionManager()->IsAccelerometerActive());
    // Starting does nothing while a manager exists, so it has to be stopped before the new
    // frequency can take effect.
    TavroStopMotionSensors();

    m_Settings->accelerometerFrequency = 60;
    TavroStartMotionSensors();
    ASSERT_TRUE(TavroGetMotionManager()->IsAccelerometerActive());
    // The interval is computed in float and then widened, so it differs slightly from 1.0 / 60.0
    // in double.
    EXPECT_EQ(TavroGetMotionManager()->AccelerometerUpdateInterval(), double(1.0f / 60.0f));
    TavroStartMotionSensors(); // the manager exists: nothing starts twice
    EXPECT_EQ(UIKitMotionManager::ActiveAccelerometerCount(), 1);

    for (int i = 0; i < 50; ++i)
        UIKitMotionManager::PostAcceleration(0.5, 0.25, -1.0, 10.0 + i);
    // The samples are handled on another thread; without this wait the count below could be read
    // too early.
    UIKitMotionManager::WaitForPostedSamples();
    ASSERT_EQ(GetAccelerationEventCount(), 50u);
    AccelerationEvent event;
    // Index 49 is the last sample, stamped 59 s; the one before it is stamped 58 s, hence the
    // deltaTime of 1.
    ASSERT_TRUE(GetAccelerationEvent(49, event));
    EXPECT_EQ(event.x, 0.5f); // no game view: no rotation
    EXPECT_EQ(event.z, -1.0f);
    EXPECT_EQ(event.deltaTime, 1.0f);
    TavroStopMotionSensors();
    EXPECT_EQ(UIKitMotionManager::ActiveAccelerometerCount(), 0);
}

TEST_F(MotionSensorsTest, WithoutTheGyroscopeTheEngineHearsZerosAndTheIdentityEveryFrame)
{
    // These readings are there from the start, so the zeros expected first show that they are
    // ignored while the gyroscope is off.
    UIKitDeviceMotion motion;
    motion.gravity[1] = -1.0;
    motion.rotationRate[0] = 2.0;
    motion.attitude[0] = 1.0;
    motion.attitude[3] = 0.0;
    UIKitMotionManager::SetDeviceMotionReading(motion);
    UIKitGyroData gyro;
    gyro.rotationRate[2] = 3.0;
    UIKitMotionManager::SetGyroReading(gyro);

    // Old values are put into the engine first: reading the sensors has to overwrite them with
    // zeros and the identity (0, 0, 0, 1), not just leave them alone.
    TavroSetGravity(0, 5, 5, 5);
    TavroSetAttitude(0, 1, 1, 1, 1);
    TavroStartMotionSensors();
    TavroReadMotionSensors();
    EXPECT_EQ(GetMotionValues().gravity[1], 0.0f);
    EXPECT_EQ(GetMotionValues().rotationRate[2], 0.0f);
    EXPECT_EQ(GetMotionValues().attitude[0], 0.0f);
    EXPECT_EQ(GetMotionValues().attitude[3], 1.0f);
    TavroStopMotionSensors();

    TavroSetGyroscopeEnabled(true);
    TavroStartMotionSensors();
    TavroReadMotionSensors();
    EXPECT_EQ(GetMotionValues().gravity[1], -1.0f);
    // Device motion supplies the unbiased rate and the gyroscope the plain one; 2 on x and 3 on z
    // tell the two sources apart.
    EXPECT_EQ(GetMotionValues().rotationRateUnbiased[0], 2.0f);
    EXPECT_EQ(GetMotionValues().rotationRate[2], 3.0f);
    EXPECT_EQ(GetMotionValues().attitude[0], 1.0f);
    EXPECT_EQ(GetMotionValues().attitude[3], 0.0f);
    // The readings belong to the class, not to a manager, and would otherwise last into later
    // tests.
    UIKitMotionManager::SetDeviceMotionReading(UIKitDeviceMotion());
    UIKitMotionManager::SetGyroReading(UIKitGyroData());
}

TEST(LocationService, ReadingsFillTheEngineRecordsAndFailuresMarkBothStatuses)
{
    LocationServiceDelegate& delegate = GetLocationServiceDelegate();
    EXPECT_EQ(GetLocationServiceState().desiredAccuracy, 1000.0f);
    EXPECT_EQ(GetLocationServiceState().distanceFilter, 500.0f);
    EXPECT_FALSE(delegate.ShouldDisplayHeadingCalibration());
    // An empty update must not count as a running service.
    delegate.DidUpdateLocations(nullptr, 0);
    EXPECT_EQ(GetLocationServiceState().locationStatus, 0);

    LocationReading readings[2];
    // Of a batch the last reading counts, so the latitude of 1 must not show up in the record.
    readings[0].latitude = 1.0;
    readings[1].latitude = 48.5;
    readings[1].longitude = 9.25;
    readings[1].timestamp = 1.5e9;
    delegate.DidUpdateLocations(readings, 2);
    EXPECT_EQ(GetLocationServiceState().locationStatus, kLocationServiceRunning);
    EXPECT_EQ(GetLocationRecord().latitude, 48.5f);
    EXPECT_EQ(GetLocationRecord().longitude, 9.25f);
    EXPECT_EQ(GetLocationRecord().timestamp, 1.5e9);

    HeadingReading heading;
    heading.magneticHeading = 10.0;
    heading.trueHeading = 12.0;
    heading.x = 1.0;
    heading.timestamp = 2.0e9;
    delegate.DidUpdateHeading(heading); // no game view: orientation 0, unchanged
    EXPECT_EQ(GetLocationServiceState().headingStatus, kLocationServiceRunning);
    EXPECT_EQ(GetHeadingRecord().magneticHeading, 10.0f);
    EXPECT_EQ(GetHeadingRecord().trueHeading, 12.0f);
    EXPECT_EQ(GetHeadingRecord().raw[0], 1.0f);
    EXPECT_EQ(GetHeadingRecord().timestamp, 2.0e9);

    // The failure callback does not say which service failed, so both statuses change although
    // both were running.
    delegate.DidFailWithError();
    EXPECT_EQ(GetLocationServiceState().locationStatus, kLocationServiceFailed);
    EXPECT_EQ(GetLocationServiceState().headingStatus, kLocationServiceFailed);
}
