/*
 * Drives the touch layer from simulated system touches to the state a game reads: published
 * touches, the emulated mouse, queued GUI events and accelerometer samples. Send feeds the
 * system's touch source, whose responder forwards to the engine; Frame runs one update and
 * collects the published touches; EndFrame closes the input manager's frame. Several events may
 * arrive between two frames, and most of the tests check how they fold into one phase per touch.
 * Touch slots, mouse buttons, the shell and the manager table are global, so the fixture must set
 * them up and take them down in order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform-ios/ScreenManagerIos.h"
#include "platform-ios/TavroShell.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitTouch.h"
#include "platform/uikit/UIKitView.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/player/GUIEventManager.h"
#include "runtime/player/PlayerPlatform.h"
#include "runtime/settings/InputManager.h"
#include "tests/support/ReportCapture.h"

namespace TouchInputTests
{
namespace
{
// Set by SetUp to the running fixture's own view; the shell below answers with it.
UIKitView* g_GameView = nullptr;
int g_ControllerPolls = 0;

// The shell's game view and controller poll.
class TouchShell final : public ITavroShell
{
public:
    UIKitView* GetGameView() override { return g_GameView; }
    void UpdateGameControllers() override { ++g_ControllerPolls; }
};

// Hands the system's touch events to the engine as the game view does.
class EngineResponder : public UIKitTouchResponder
{
public:
    void TouchesBegan(const UIKitTouchEvent& event) override { TavroTouchesBegan(event); }
    void TouchesMoved(const UIKitTouchEvent& event) override { TavroTouchesMoved(event); }
    void TouchesEnded(const UIKitTouchEvent& event) override { TavroTouchesEnded(event); }
    void TouchesCancelled(const UIKitTouchEvent& event) override { TavroTouchesCancelled(event); }
};

// A game view of 320 x 480 points on a screen of 640 x 960 pixels, the input
// manager in its slot, the touch layer started.
class TouchInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The flags are worked out from the version string, so the string has to be set first.
        UIKitSetDeviceSystemVersion("9.3");
        UIKitComputeSystemVersionFlags();
        // Starts from a default record so that nothing carries over, then sets twice the view's
        // size: one point is two pixels in the expectations below.
        GetIPhoneScreenRecord() = IPhoneScreenRecord();
        GetIPhoneScreenRecord().currentWidth = 640;
        GetIPhoneScreenRecord().currentHeight = 960;
        RegisterPlayerPlatform();
        CreateScreenManager();
        m_InputManager = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
        SetManagerPtrInTable(kManagerInputManager, m_InputManager);
        g_GameView = &m_GameView;
        g_ControllerPolls = 0;
        // Kept so that TearDown can put back the shell that was in force before this fixture's
        // own.
        m_SavedShell = &TavroGetShell();
        TavroSetShell(&m_Shell);
        UIKitTouchSource::Main().SetResponder(&m_Responder);
        InitTouchInput();
        // The emulated mouse remembers its buttons across starts: a frame
        // without touches lets an earlier test's buttons go.
        UpdateTouchesForFrame();
        EndFrame();
        // The settling frame may already have polled the controllers, so the count starts again
        // from zero.
        g_ControllerPolls = 0;
    }
    void TearDown() override
    {
        // Reset makes the source forget its contacts without sending ends to the responder, so
        // engine slots can stay bound afterwards.
        UIKitTouchSource::Main().Reset();
        UIKitTouchSource::Main().SetResponder(nullptr);
        ShutdownTouchInput();
        // Done for each test, whether or not it registered the overlay: the registration refers to
        // a view that dies with the fixture.
        TavroUnregisterOverlayView(&m_Overlay);
        TavroSetShell(m_SavedShell);
        GetGUIEventManager().ClearEvents();
        // The slot is emptied before the manager is deleted, so the table is not left pointing at
        // a destroyed object.
        SetManagerPtrInTable(kManagerInputManager, nullptr);
        DeleteObjectLocked(m_InputManager);
        ReleaseScreenManager();
        SetPlayerPlatform(nullptr);
    }

    // The coordinates are points of the given view, or of the game view when it is null. The id
    // stands for one finger from its Began to its Ended or Cancelled.
    bool Send(int64_t id, UIKitTouchPhase phase, double x, double y, UIKitView* view = nullptr)
    {
        // Events lie 10 ms apart, which the deltaTime expectations rely on.
        m_Time += 0.01;
        return UIKitTouchSource::Main().Touch(id, phase, view != nullptr ? view : &m_GameView, x, y, m_Time);
    }
    // The published touches after one frame step, then the end of the frame.
    std::vector<Touch> Frame()
    {
        // Does not end the input manager's frame: key edges and queued GUI events stay readable
        // until EndFrame, so a test can look at them after this call.
        UpdateTouchesForFrame();
        // Sized by the reported count; each index below it must then be readable, or the loop
        // fails the test.
        std::vector<Touch> touches(GetTouchCount());
        for (uint32_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetTouch(i, touches[i]));
        return touches;
    }
    void EndFrame()
    {
        // Ends the key down and key up edges; without the clearing of the queue, the next
        // QueuedTypes would list this frame's events again.
        m_InputManager->InputEndOfFrame();
        GetGUIEventManager().ClearEvents();
    }
    std::vector<int32_t> QueuedTypes()
    {
        // Reads the queue without taking events off it, so a test can still examine one by index
        // afterwards.
        std::vector<int32_t> types;
        for (int32_t i = 0; i < GetGUIEventManager().GetEventCount(); ++i)
            types.push_back(GetGUIEventManager().GetEventAt(i).type);
        return types;
    }

    InputManager* m_InputManager = nullptr;
    UIKitView m_GameView{UIKitRect{0, 0, 320, 480}};
    // Not a child of the game view until a test adds it. Its origin (20, 40) is the offset seen
    // when its points are converted to the game view's.
    UIKitView m_Overlay{UIKitRect{20, 40, 100, 100}};
    EngineResponder m_Responder;
    TouchShell m_Shell;
    ITavroShell* m_SavedShell = nullptr;
    double m_Time = 100.0;
};
} // namespace

TEST_F(TouchInputTest, ATouchIsPublishedOncePerPhaseInScreenPixels)
{
    ASSERT_TRUE(Send(1, kUIKitTouchBegan, 80, 120));
    std::vector<Touch> touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    // 80 points x 2 = 160 pixels. The y value is flipped: 960 - 120 x 2 = 720. viewPosition stays
    // in points from the top left.
    EXPECT_EQ(touches[0].position[0], 160.0f);
    EXPECT_EQ(touches[0].position[1], 720.0f); // bottom-left origin
    EXPECT_EQ(touches[0].viewPosition[0], 80.0f);
    EXPECT_EQ(touches[0].viewPosition[1], 120.0f);
    EXPECT_EQ(touches[0].force, 1.0f);
    EXPECT_EQ(touches[0].tapCount, 1);

    // Two moves in one frame add up; position and taps come from the last.
    ASSERT_TRUE(Send(1, kUIKitTouchMoved, 90, 120));
    ASSERT_TRUE(Send(1, kUIKitTouchMoved, 100, 110));
    touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchMoved);
    // From x 80 to 100 is 20 points, or 40 pixels. The finger went from y 120 up to 110, which is
    // +20 with the origin at the bottom.
    EXPECT_EQ(touches[0].deltaPosition[0], 40.0f);
    EXPECT_EQ(touches[0].deltaPosition[1], 20.0f);
    // The sum over both moves, 0.01 + 0.01, not the time since the last one.
    EXPECT_NEAR(touches[0].deltaTime, 0.02f, 1e-4f);
    EXPECT_EQ(touches[0].position[0], 200.0f);

    // No event: stationary, no movement, the last event's time.
    touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchStationary);
    EXPECT_EQ(touches[0].deltaPosition[0], 0.0f);
    EXPECT_NEAR(touches[0].deltaTime, 0.02f, 1e-4f);

    ASSERT_TRUE(Send(1, kUIKitTouchEnded, 100, 110));
    touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchEnded);
    // An ended touch is published for one frame and is gone in the next.
    EXPECT_EQ(Frame().size(), 0u);
    Touch untouched;
    // The fill pattern shows that a failing GetTouch leaves the caller's struct as it was.
    std::memset(&untouched, 0x5a, sizeof(untouched));
    EXPECT_FALSE(GetTouch(0, untouched));
    EXPECT_EQ(untouched.fingerId, 0x5a5a5a5a);
    EXPECT_GT(g_ControllerPolls, 0);
}

TEST_F(TouchInputTest, EventsOfOneFrameFoldByTheirRules)
{
    struct Case
    {
        const char* what;
        std::vector<UIKitTouchPhase>
            firstFrame;                 // after a Began in an earlier frame, unless it starts with one
        std::vector<int32_t> published; // the phases of the following frames
    };
    // A Began is never folded away: an end or a cancel in the same frame waits for the next one. A
    // move in the frame of the Began is not published as a phase of its own, so the next frame is
    // stationary. Moved beats stationary in either order, and an end beats a move without delay.
    const Case cases[] = {
        {"began and ended between frames", {kUIKitTouchBegan, kUIKitTouchEnded}, {kTouchBegan, kTouchEnded}},
        {"a move after began keeps began",
         {kUIKitTouchBegan, kUIKitTouchMoved},
         {kTouchBegan, kTouchStationary}},
        {"began, moved, cancelled",
         {kUIKitTouchBegan, kUIKitTouchMoved, kUIKitTouchCancelled},
         {kTouchBegan, kTouchCancelled}},
        {"stationary then moved", {kUIKitTouchStationary, kUIKitTouchMoved}, {kTouchMoved, kTouchStationary}},
        {"moved then stationary", {kUIKitTouchMoved, kUIKitTouchStationary}, {kTouchMoved, kTouchStationary}},
        {"moved then ended", {kUIKitTouchMoved, kUIKitTouchEnded}, {kTouchEnded}},
    };
    int64_t id = 10;
    for (const Case& c : cases)
    {
        // A new id per case, so no case continues the contact of the one before.
        ++id;
        // Rows that do not start with a Began need the finger down already; the Frame call
        // publishes that Began by itself so it cannot fold with the row's events.
        if (c.firstFrame.front() != kUIKitTouchBegan)
        {
            ASSERT_TRUE(Send(id, kUIKitTouchBegan, 10, 10));
            Frame();
        }
        for (UIKitTouchPhase phase : c.firstFrame)
            ASSERT_TRUE(Send(id, phase, 20, 20)) << c.what;
        for (int32_t expected : c.published)
        {
            std::vector<Touch> touches = Frame();
            ASSERT_EQ(touches.size(), 1u) << c.what;
            EXPECT_EQ(touches[0].phase, expected) << c.what;
        }
        // Rows without an end leave the finger down. Lifting it here and publishing the end frees
        // the slot, so the next case again sees exactly one touch.
        if (UIKitTouchSource::Main().ContactCount() != 0)
        {
            ASSERT_TRUE(Send(id, kUIKitTouchEnded, 20, 20));
            Frame();
        }
        EXPECT_EQ(Frame().size(), 0u) << c.what;
    }
}

TEST_F(TouchInputTest, SlotOrderDecidesThePublishedOrderAndFreedSlotsAreReused)
{
    ASSERT_TRUE(Send(1, kUIKitTouchBegan, 10, 10));
    ASSERT_TRUE(Send(2, kUIKitTouchBegan, 50, 50));
    std::vector<Touch> touches = Frame();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_EQ(touches[1].fingerId, 1);

    ASSERT_TRUE(Send(1, kUIKitTouchEnded, 10, 10));
    // The ended touch keeps its slot and its place in the order for this frame; it is freed only
    // after being published.
    touches = Frame();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, kTouchEnded);
    touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].fingerId, 1); // now at index 0

    // Finger 3 takes slot 0 and so comes before the older touch in slot 1: the order follows
    // slots, not age.
    ASSERT_TRUE(Send(3, kUIKitTouchBegan, 90, 90));
    touches = Frame();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].fingerId, 0); // the lowest free slot
    EXPECT_EQ(touches[0].viewPosition[0], 90.0f);
    EXPECT_EQ(touches[1].fingerId, 1);
}

TEST_F(TouchInputTest, OverlayViewsAreIgnoredOrCountAsTheGameView)
{
    // The overlay must sit inside the game view for its points to be converted by its offset.
    m_GameView.AddSubview(&m_Overlay);
    // Kind 0: the touch source accepts the events, but no touch is published for them.
    TavroRegisterOverlayView(&m_Overlay, 0);
    ASSERT_TRUE(Send(1, kUIKitTouchBegan, 10, 10, &m_Overlay));
    EXPECT_EQ(Frame().size(), 0u);
    ASSERT_TRUE(Send(1, kUIKitTouchEnded, 10, 10, &m_Overlay));

    // Registering the same view again replaces its earlier kind.
    TavroRegisterOverlayView(&m_Overlay, 1);
    ASSERT_TRUE(Send(2, kUIKitTouchBegan, 10, 10, &m_Overlay));
    std::vector<Touch> touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    // (10, 10) in the overlay is (30, 50) in the game view, and x 30 gives 60 pixels.
    EXPECT_EQ(touches[0].viewPosition[0], 30.0f); // the overlay sits at (20, 40) in the game view
    EXPECT_EQ(touches[0].viewPosition[1], 50.0f);
    EXPECT_EQ(touches[0].position[0], 60.0f);
    ASSERT_TRUE(Send(2, kUIKitTouchEnded, 10, 10, &m_Overlay));
    // Publishes the end and so frees the slot; otherwise the next check would count two touches.
    Frame();

    TavroRegisterOverlayView(&m_Overlay, 7); // in neither set: its own points
    ASSERT_TRUE(Send(3, kUIKitTouchBegan, 10, 10, &m_Overlay));
    touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].viewPosition[0], 10.0f);
    EXPECT_EQ(touches[0].position[0], 64.0f); // 640 x 10 / 100
    m_Overlay.RemoveFromSuperview();
}

TEST_F(TouchInputTest, TouchesPastTheHundredAndTwentyEighthAndStaleTouchesAreReported)
{
    ReportCapture reports;
    // One more than the 128 slots: the last Began finds none free, is reported once and is not
    // tracked.
    for (int64_t id = 0; id < 129; ++id)
        ASSERT_TRUE(Send(id, kUIKitTouchBegan, 1, 1));
    EXPECT_EQ(reports.CountContaining("Out of free touches!"), 1);
    // The line number carried by the report is checked as well as its text.
    ASSERT_EQ(reports.Reports().back().line, 157);
    EXPECT_EQ(Frame().size(), 128u);
    // The source forgets its contacts but the engine is not told, so all 128 slots stay bound to
    // touches that no longer exist.
    UIKitTouchSource::Main().Reset();

    // A new event that no longer knows the bound touches cancels them.
    reports.Clear();
    ASSERT_TRUE(Send(500, kUIKitTouchBegan, 1, 1));
    EXPECT_EQ(reports.CountContaining("Out of free touches!"), 1); // every slot is still bound
    // The event for this move carries finger 500 alone, so the 128 bound touches are found stale.
    // They are cancelled but hold their slots until the cancel is published, so 500 still gets
    // none.
    ASSERT_TRUE(Send(500, kUIKitTouchMoved, 2, 2));
    EXPECT_EQ(reports.CountContaining("Stale touch detected!"), 128);
    std::vector<Touch> touches = Frame();
    ASSERT_EQ(touches.size(), 128u);
    for (const Touch& touch : touches)
        ASSERT_EQ(touch.phase, kTouchCancelled);
    EXPECT_EQ(Frame().size(), 0u);
    // With the slots free, finger 500 gets one on a plain move. Its Began was never tracked, so
    // the first phase published for it is Moved.
    ASSERT_TRUE(Send(500, kUIKitTouchMoved, 3, 3));
    touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchMoved);
}

TEST_F(TouchInputTest, OneTouchHoldsMouseButtonZeroAndQueuesTheGUIEvents)
{
    ASSERT_TRUE(Send(1, kUIKitTouchBegan, 80, 120));
    Frame();
    // The first finger plays mouse button 0, which also drives the "Fire1" button.
    EXPECT_TRUE(m_InputManager->GetKeyDown(kMouseButtonKeyCode));
    EXPECT_TRUE(m_InputManager->GetButtonDown("Fire1"));
    EXPECT_EQ(m_InputManager->GetMousePosition(), Vector2f(160.0f, 720.0f));
    // Coming from elsewhere counts as movement: a move, then the press.
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{InputEvent::kMouseMove, InputEvent::kMouseDown}));
    const InputEvent& down = GetGUIEventManager().GetEventAt(1);
    // GUI events measure y from the top, 120 x 2 = 240, while the input manager's position
    // measures it from the bottom, 960 - 240 = 720.
    EXPECT_EQ(down.mousePosition[0], 160.0f);
    EXPECT_EQ(down.mousePosition[1], 240.0f); // top-left origin
    EXPECT_EQ(down.pressure, 1.0f);
    EXPECT_EQ(down.clickCount, 1);
    EXPECT_EQ(down.button, 0);
    EndFrame();

    ASSERT_TRUE(Send(1, kUIKitTouchMoved, 90, 120));
    Frame();
    EXPECT_TRUE(m_InputManager->GetKey(kMouseButtonKeyCode));
    EXPECT_FALSE(m_InputManager->GetButtonDown("Fire1"));
    // 10 points to the right are 20 pixels.
    EXPECT_EQ(m_InputManager->GetMouseDelta().x, 20.0f);
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{InputEvent::kMouseDrag}));
    EndFrame();

    Frame(); // held still: no movement, no event
    EXPECT_EQ(QueuedTypes(), std::vector<int32_t>());
    EndFrame();

    ASSERT_TRUE(Send(1, kUIKitTouchEnded, 90, 120));
    Frame();
    EXPECT_FALSE(m_InputManager->GetKey(kMouseButtonKeyCode));
    EXPECT_TRUE(m_InputManager->GetKeyUp(kMouseButtonKeyCode));
    EXPECT_EQ(m_InputManager->GetMousePosition(), Vector2f(180.0f, 720.0f)); // at the touch
    // Lifting the finger queues two releases: one where the touch ended, then one at FLT_MAX in
    // both axes, so that the GUI's pointer rests over no control.
    ASSERT_EQ(QueuedTypes(), (std::vector<int32_t>{InputEvent::kMouseUp, InputEvent::kMouseUp}));
    EXPECT_EQ(GetGUIEventManager().GetEventAt(0).mousePosition[0], 180.0f);
    const InputEvent& away = GetGUIEventManager().GetEventAt(1);
    EXPECT_EQ(away.mousePosition[0], FLT_MAX);
    EXPECT_EQ(away.mousePosition[1], FLT_MAX);
    EXPECT_EQ(away.pressure, 0.0f);
    EXPECT_EQ(away.button, 0);
    EndFrame();

    Frame();
    EXPECT_FALSE(m_InputManager->GetKeyUp(kMouseButtonKeyCode));
    EXPECT_EQ(QueuedTypes(), std::vector<int32_t>());
    // The FLT_MAX position belongs to the GUI event alone; the input manager keeps the place of
    // the last touch.
    EXPECT_EQ(m_InputManager->GetMousePosition(), Vector2f(180.0f, 720.0f)); // left as it was
}

TEST_F(TouchInputTest, TwoTouchesPressTwoButtonsAtTheirMeanPosition)
{
    ASSERT_TRUE(Send(1, kUIKitTouchBegan, 0, 0));
    ASSERT_TRUE(Send(2, kUIKitTouchBegan, 100, 240));
    Frame();
    EXPECT_TRUE(m_InputManager->GetKey(kMouseButtonKeyCode));
    EXPECT_TRUE(m_InputManager->GetKey(kMouseButtonKeyCode + 1));
    EXPECT_FALSE(m_InputManager->GetKey(kMouseButtonKeyCode + 2));
    // The mean of (0, 0) and (100, 240) is (50, 120) in points, which gives x 100 and y 960 - 240
    // = 720 in pixels.
    EXPECT_EQ(m_InputManager->GetMousePosition(), Vector2f(100.0f, 720.0f));
    EXPECT_EQ(QueuedTypes(),
              (std::vector<int32_t>{InputEvent::kMouseMove, InputEvent::kMouseDown, InputEvent::kMouseDown}));
    EndFrame();
    // Moving one finger by 10 points shifts the mean by 5, which is 10 pixels. With two buttons
    // held, one drag event is still all that is queued.
    ASSERT_TRUE(Send(2, kUIKitTouchMoved, 110, 240));
    Frame();
    ASSERT_EQ(QueuedTypes(), (std::vector<int32_t>{InputEvent::kMouseDrag}));
    EXPECT_EQ(GetGUIEventManager().GetEventAt(0).button, 1); // button 1 is dragging too
}

TEST_F(TouchInputTest, TheAccelerometerQueueHoldsTheCurrentFramesSamples)
{
    const float sample[3] = {0.5f, -1.0f, 0.25f};
    AddAccelerationEvent(sample, 10.0);
    AddAccelerationEvent(sample, 10.5);
    ASSERT_EQ(GetAccelerationEventCount(), 2u);
    AccelerationEvent event;
    ASSERT_TRUE(GetAccelerationEvent(0, event));
    EXPECT_EQ(event.deltaTime, 0.0f); // the first sample after start-up
    EXPECT_EQ(event.y, -1.0f);
    ASSERT_TRUE(GetAccelerationEvent(1, event));
    EXPECT_EQ(event.deltaTime, 0.5f);
    // Together with the two samples above, this is more than the queue holds, so the count stops
    // at the maximum.
    for (int i = 0; i < 200; ++i)
        AddAccelerationEvent(sample, 11.0 + i);
    EXPECT_EQ(GetAccelerationEventCount(), kMaxAccelerationEvents);

    Frame();
    const float next[3] = {1.0f, 2.0f, 3.0f};
    AddAccelerationEvent(next, 300.0);
    ASSERT_EQ(GetAccelerationEventCount(), 1u); // the earlier frame's samples are gone
    ASSERT_TRUE(GetAccelerationEvent(0, event));
    // The last sample of the loop was at 11 + 199 = 210, so 300 - 210 = 90: the time of the latest
    // sample is kept even when the queue is full.
    EXPECT_EQ(event.deltaTime, 90.0f);
    float last[3];
    GetLastAcceleration(last);
    EXPECT_EQ(last[2], 3.0f);
    // Starting the touch layer again empties the queue and zeroes the last acceleration.
    InitTouchInput();
    EXPECT_EQ(GetAccelerationEventCount(), 0u);
    GetLastAcceleration(last);
    EXPECT_EQ(last[2], 0.0f);
}

// Samples arrive on the accelerometer's thread while the main thread runs
// frames and reads the queue.
TEST_F(TouchInputTest, AccelerometerSamplesFromAnotherThreadWhileFramesRun)
{
    std::thread sensor(
        []
        {
            const float sample[3] = {0.0f, 0.0f, -1.0f};
            // Runs without pausing; the 10 ms steps are only time stamps, so samples and frames
            // interleave as the scheduler likes.
            for (int i = 0; i < 2000; ++i)
                AddAccelerationEvent(sample, 1.0 + i * 0.01);
        });
    for (int frame = 0; frame < 200; ++frame)
    {
        Frame();
        EXPECT_LE(GetAccelerationEventCount(), kMaxAccelerationEvents);
    }
    // Joined before the final read and before the fixture's teardown, so no sample arrives while
    // the layer shuts down.
    sensor.join();
    AccelerationEvent event;
    // The thread may finish long before the last frame, so this read expects old samples to stay
    // readable through frames that bring no new ones.
    ASSERT_TRUE(GetAccelerationEvent(0, event));
    EXPECT_EQ(event.z, -1.0f);
}

TEST(TouchInputSetters, MotionValuesAndForwardedInputStayAsHandedIn)
{
    TavroSetGyroRotationRate(0, 1, 2, 3);
    TavroSetGyroRotationRateUnbiased(0, 4, 5, 6);
    // The values after the first argument are x, y and z, so the -1 is read back at index 1.
    TavroSetGravity(0, 0, -1, 0);
    TavroSetUserAcceleration(0, 7, 8, 9);
    TavroSetAttitude(0, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(GetMotionValues().rotationRate[2], 3.0f);
    EXPECT_EQ(GetMotionValues().rotationRateUnbiased[0], 4.0f);
    EXPECT_EQ(GetMotionValues().gravity[1], -1.0f);
    EXPECT_EQ(GetMotionValues().userAcceleration[1], 8.0f);
    EXPECT_EQ(GetMotionValues().attitude[0], 0.5f);

    SetInputKeyState(32, true); // no manager: nothing happens
    InputManager& input = *static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
    SetManagerPtrInTable(kManagerInputManager, &input);
    SetInputKeyState(32, true);
    SetJoystickAxisValue(2, 5, 0.75f);
    EXPECT_TRUE(input.GetKeyDown(32));
    EXPECT_EQ(input.GetJoystickAxis(2, 5), 0.75f);
    EXPECT_FALSE(IsMousePresent());
    // Taken out of the table before the deletion, as in the fixture's teardown.
    SetManagerPtrInTable(kManagerInputManager, nullptr);
    DeleteObjectLocked(&input);
}
} // namespace TouchInputTests
