/*
 * Drives the iOS screen manager the way the shell and the game do and checks the size, orientation
 * and requests that result. The shell's side enters through static ScreenManagerIPhone calls, the
 * game's side through the ScreenManager interface, and both meet in one global screen record.
 * Surface reports settle the orientation and bring a requested size into force, while
 * UpdatePendingResolution only tells whether a request was waiting. Because record, manager and
 * platform are global, the fixture renews them before each test and removes them afterwards. The
 * last test follows the blit texture that the screen manager owns.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform-ios/DeviceInfo.h"
#include "platform-ios/LowerResBlitTexture.h"
#include "platform-ios/ScreenManagerIos.h"
#include "platform-ios/SystemInfo.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/player/PlayerPlatform.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "tests/support/ReportCapture.h"

namespace
{
// A registered camera of automatic aspect: each update the screen asks of
// the cameras shows as a change of its aspect (the session's sizes differ
// from step to step).
class CameraAspects
{
public:
    // Takes the aspect at creation as the baseline, so the first Look counts a change made since
    // then and not the camera's own set-up.
    CameraAspects()
    {
        m_Holder = CreateGameObject("eye", "Transform", nullptr);
        EngineString error;
        m_Camera = static_cast<Camera*>(AddComponentOfClass(*m_Holder, Camera::kClassID, nullptr, error));
        m_Aspect = m_Camera->GetAspect();
    }
    ~CameraAspects() { DestroyGameObjectHierarchy(*m_Holder); }
    // After each step of the session.
    void Look()
    {
        // Compares two samples, so several updates between two calls count as one, and an update
        // that leaves the aspect equal is not seen.
        if (m_Camera->GetAspect() != m_Aspect)
            ++updates;
        m_Aspect = m_Camera->GetAspect();
    }
    float Aspect() const { return m_Aspect; }
    int updates = 0;

private:
    GameObject* m_Holder = nullptr;
    Camera* m_Camera = nullptr;
    float m_Aspect = 0.0f;
};

// A fresh screen record and the platform's screen manager, made the way
// start-up makes it.
class IPhoneScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record is global and outlives a test; it is reset before the manager is made so that
        // no size or request carries over.
        GetIPhoneScreenRecord() = IPhoneScreenRecord();
        RegisterPlayerPlatform();
        CreateScreenManager();
        // A fatal failure here makes the framework skip the test body, which would otherwise
        // dereference a null manager through Screen(). TearDown still runs.
        ASSERT_NE(GetScreenManager(), nullptr);
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        SetPlayerPlatform(nullptr);
        // The session test puts a local PlayerSettings in this slot; emptying it keeps a later
        // test from finding the dead object.
        SetManagerPtrInTable(kManagerPlayerSettings, nullptr);
    }
    ScreenManager& Screen() { return *GetScreenManager(); }
    static const IPhoneScreenRecord& Record() { return GetIPhoneScreenRecord(); }
};

TEST_F(IPhoneScreen, ReportsAreCorrectedToTheSurfacesShape)
{
    struct Row
    {
        int32_t width, height, reported, inForce;
    };
    // The shape of the surface wins over the reported orientation. A wide surface turns portrait
    // into landscape left, and a tall one turns landscape left into portrait upside down, so the
    // two corrections do not undo each other. A square surface contradicts nothing and leaves the
    // report as it is.
    const Row rows[] = {
        {1136, 640, kPortrait, kLandscapeLeft},
        {1136, 640, kPortraitUpsideDown, kLandscapeRight},
        {640, 1136, kLandscapeLeft, kPortraitUpsideDown},
        {640, 1136, kLandscapeRight, kPortrait},
        {640, 1136, kPortrait, kPortrait},
        {1136, 640, kLandscapeRight, kLandscapeRight},
        {768, 768, kLandscapeLeft, kLandscapeLeft},
        {768, 768, kPortrait, kPortrait},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(ScreenManagerIPhone::UpdateSystemResolution(row.width, row.height, row.reported),
                  row.inForce)
            << row.width << "x" << row.height << " " << row.reported;
        EXPECT_EQ(Screen().GetScreenOrientation(), row.inForce);
        EXPECT_EQ(Screen().GetWidth(), row.width);
        EXPECT_EQ(Screen().GetHeight(), row.height);
    }
}

TEST_F(IPhoneScreen, AnUndeterminedOrientationKeepsTheCurrentSize)
{
    ScreenManagerIPhone::UpdateSystemResolution(640, 1136, kPortrait);
    // The two sizes part here: the record takes the surface's new 1136x640, while the screen keeps
    // 640x1136, since an unknown orientation cannot say which way round the size belongs.
    EXPECT_EQ(ScreenManagerIPhone::UpdateSystemResolution(1136, 640, kOrientationUnknown),
              kOrientationUnknown);
    EXPECT_EQ(Record().systemWidth, 1136);
    EXPECT_EQ(Record().systemHeight, 640);
    EXPECT_EQ(Screen().GetWidth(), 640);
    EXPECT_EQ(Screen().GetHeight(), 1136);
    EXPECT_EQ(Screen().GetScreenOrientation(), kOrientationUnknown);
}

TEST_F(IPhoneScreen, ARequestedSizeTakesTheShapeOfTheOrientation)
{
    ScreenManagerIPhone::UpdateSystemResolution(768, 1024, kPortrait);
    // A wide 1024x768 asked for in portrait is stored turned, as 768x1024.
    Screen().RequestResolution(1024, 768, true, 60);
    EXPECT_EQ(Record().requestedWidth, 768);
    EXPECT_EQ(Record().requestedHeight, 1024);
    // The first call consumes the pending request and the second finds none, so a request is
    // applied once.
    EXPECT_TRUE(Screen().UpdatePendingResolution());
    EXPECT_FALSE(Screen().UpdatePendingResolution());

    // With a request the size stays at it whatever the surface reports.
    ScreenManagerIPhone::UpdateSystemResolution(1536, 2048, kPortrait);
    EXPECT_EQ(Screen().GetWidth(), 768);
    EXPECT_EQ(Screen().GetHeight(), 1024);
    EXPECT_EQ(Screen().GetCurrentResolution().refreshRate, 60);

    // A request of one size only is not turned.
    Screen().RequestResolution(-1, 500, false, -1);
    // -1 stands for a side that was not asked for. Swapping the pair would move the 500 from the
    // height to the width, so a partial request is stored as given.
    EXPECT_EQ(Record().requestedWidth, -1);
    EXPECT_EQ(Record().requestedHeight, 500);
}

TEST_F(IPhoneScreen, TheSleepTimeoutIsTheIdleTimer)
{
    // -1 is the one value here that switches the idle timer off, and it reads back unchanged.
    Screen().SetSleepTimeout(-1);
    EXPECT_FALSE(GetIdleTimerEnabled());
    EXPECT_EQ(Screen().GetSleepTimeout(), -1);
    // Zero, positive numbers and the other negative number all switch the timer on. The seconds
    // themselves are not kept: 5 and 300 both read back as 15.
    for (int32_t seconds : {0, 5, 300, -2})
    {
        Screen().SetSleepTimeout(seconds);
        EXPECT_TRUE(GetIdleTimerEnabled()) << seconds;
        EXPECT_EQ(Screen().GetSleepTimeout(), 15) << seconds;
    }
}

TEST_F(IPhoneScreen, TheShellOwnsTheOrientationAndTheDeviceItsDPI)
{
    ScreenManagerIPhone::UpdateSystemResolution(640, 1136, kPortrait);
    ReportCapture log;
    // The call changes nothing but the log; the portrait of the last surface report stays in
    // force.
    Screen().SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(log.Console(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(Screen().GetScreenOrientation(), kPortrait);
    EXPECT_EQ(Screen().GetDPI(), TavroGetDeviceDPI());
    EXPECT_TRUE(Screen().SetResolutionImmediate(1, 1, false, 1));
}

// Start-up with the player settings, then the shell's reports and the game's
// requests of a session, frame by frame.
TEST_F(IPhoneScreen, AScriptedSessionMovesTheScreenAsTheShellAndTheGameSay)
{
    // Made before the first step, so that its baseline aspect precedes the session's reports and
    // requests.
    CameraAspects cameras;
    PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.Reset();
    settings.defaultScreenOrientation = 2; // landscape right
    settings.allowedAutorotateToPortraitUpsideDown = false;
    SetManagerPtrInTable(kManagerPlayerSettings, &settings);
    Screen().EnableOrientationsFromPlayerSettings();
    Screen().RequestOrientationFromSetting(settings.defaultScreenOrientation);
    // Upside-down portrait is missing from the mask because the setting above turned it off. The
    // mask does not limit surface reports, though: a step below still ends in kPortraitUpsideDown.
    EXPECT_EQ(Screen().GetAllowedOrientations(), kAllowPortrait | kAllowLandscapeLeft | kAllowLandscapeRight);
    EXPECT_EQ(ScreenManagerIPhone::GetEffectiveRequestedOrientation(), kLandscapeRight);

    enum Kind
    {
        kReport,     // the shell lays out the surface: width, height, orientation
        kRequest,    // the game asks for width x height
        kAutoRotate, // the game asks for automatic rotation
        kFrame,      // the player loop applies pending requests
        kRecreated,  // the shell recreated the surface at width x height
    };
    // The first line holds the input, the second the state expected after the step. Orientation is
    // read for reports alone, and the sizes are zero for steps that do not use them.
    struct Step
    {
        Kind kind;
        int32_t width, height, orientation;
        int32_t screenWidth, screenHeight, screenOrientation, effectiveRequest;
    };
    // The 640x960 request is turned to 960x640 for landscape, but the screen stays at 1136x640
    // through the frame step; the next report puts the requested size in force. From then on
    // reports only turn it: 640x960 on a tall surface, 960x640 on a wide one. The square surface
    // with an unknown orientation leaves 960x640 alone.
    const Step steps[] = {
        {kReport, 1136, 640, kLandscapeRight, 1136, 640, kLandscapeRight, kLandscapeRight},
        {kRequest, 640, 960, 0, 1136, 640, kLandscapeRight, kLandscapeRight},
        {kFrame, 0, 0, 0, 1136, 640, kLandscapeRight, kLandscapeRight},
        {kReport, 1136, 640, kLandscapeRight, 960, 640, kLandscapeRight, kLandscapeRight},
        // The device turns: a tall surface reported as landscape is portrait.
        {kReport, 640, 1136, kLandscapeLeft, 640, 960, kPortraitUpsideDown, kPortraitUpsideDown},
        {kAutoRotate, 0, 0, 0, 640, 960, kPortraitUpsideDown, kPortraitUpsideDown},
        {kReport, 1136, 640, kLandscapeLeft, 960, 640, kLandscapeLeft, kLandscapeLeft},
        {kReport, 320, 320, kOrientationUnknown, 960, 640, kOrientationUnknown, kOrientationUnknown},
        {kReport, 640, 1136, kPortrait, 640, 960, kPortrait, kPortrait},
        {kRecreated, 640, 960, 0, 640, 960, kPortrait, kPortrait},
    };
    int frameUpdates = 0;
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        const Step& step = steps[i];
        switch (step.kind)
        {
        case kReport:
            EXPECT_EQ(ScreenManagerIPhone::UpdateSystemResolution(step.width, step.height, step.orientation),
                      step.screenOrientation)
                << i;
            break;
        case kRequest:
            Screen().RequestResolution(step.width, step.height, true, -1);
            break;
        case kAutoRotate:
            Screen().RequestOrientation(kAutoRotation);
            break;
        case kFrame:
            // Called twice to show that one frame uses the request up.
            EXPECT_TRUE(Screen().UpdatePendingResolution()) << i;
            EXPECT_FALSE(Screen().UpdatePendingResolution()) << i;
            ++frameUpdates;
            break;
        case kRecreated:
            // Sets the size directly, without a reported orientation, so portrait from the step
            // before must remain.
            ScreenManagerIPhone::SetCurrentResolution(step.width, step.height);
            break;
        }
        EXPECT_EQ(Screen().GetWidth(), step.screenWidth) << i;
        EXPECT_EQ(Screen().GetHeight(), step.screenHeight) << i;
        EXPECT_EQ(Screen().GetScreenOrientation(), step.screenOrientation) << i;
        // The expected request equals the screen orientation in all ten rows: the landscape right
        // asked for at start-up gives way to what a report puts in force, even before automatic
        // rotation is requested.
        EXPECT_EQ(ScreenManagerIPhone::GetEffectiveRequestedOrientation(), step.effectiveRequest) << i;
        cameras.Look();
    }
    EXPECT_EQ(frameUpdates, 1);
    EXPECT_TRUE(ScreenManagerIPhone::IsAutorotationRequested());
    // The screen swaps between 960x640 and 640x960 several times, yet the aspect changes once in
    // the whole session. Resizing by a report therefore does not update the cameras each time.
    EXPECT_EQ(cameras.updates, 1);
    EXPECT_FLOAT_EQ(cameras.Aspect(), 640.0f / 960.0f);
}
} // namespace

namespace
{
// The present step's blit texture: one hidden texture object for the
// screen's lifetime, sized by each present after its source.
TEST_F(IPhoneScreen, TheBlitTextureIsOneHiddenTextureSizedByItsSource)
{
    Object* made = Screen().GetLowerResBlitTexture();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Screen().GetLowerResBlitTexture(), made);
    EXPECT_TRUE(IsDerivedFrom(made->GetClassID(), Texture::kClassID));
    EXPECT_EQ(made->GetHideFlags(), 61u);
    EXPECT_NE(made->GetInstanceID(), 0);
    EXPECT_EQ(FindLiveObjectByInstanceID(made->GetInstanceID()), made);

    auto* texture = static_cast<LowerResBlitTexture*>(made);
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
    // The sign of the third argument passes into the vertical texel size: with -1.0f and a height
    // of 240 it becomes -1/240, while the horizontal one stays positive.
    texture->SetSourceSize(160, 240, -1.0f);
    EXPECT_EQ(texture->GetDataWidth(), 160);
    EXPECT_EQ(texture->GetDataHeight(), 240);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 160.0f);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), -1.0f / 240.0f);

    // The id is saved first because the release destroys the texture, after which made must not be
    // dereferenced.
    const int32_t id = made->GetInstanceID();
    ReleaseScreenManager();
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr) << "the screen takes its texture along";
    // TearDown releases a screen manager, so a new one takes the place of the one released above.
    CreateScreenManager();
}
} // namespace
