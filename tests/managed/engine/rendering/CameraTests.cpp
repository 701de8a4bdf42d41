// Camera's render callbacks and mouse ray cast, and the culling group's event
// delivery and finaliser, over recording natives.
#include <gtest/gtest.h>

#include <string>

#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/CullingGroup.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/rendering/RenderingRecordingNatives.h"

namespace CameraTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::LastCall;
using managed_tests::RenderingNatives;
using TavroEngine::Camera;

// Every callback adds its name and a space, so the string records both which ones ran and their
// order.
std::string g_Order;

// The camera argument goes unused, which is why the tests can fire with null.
void First(Camera*)
{
    g_Order += "first ";
}
void Second(Camera*)
{
    g_Order += "second ";
}
void Throwing(Camera*)
{
    // Recorded before the throw, to prove that the callback was entered.
    g_Order += "throwing ";
    pravik::ThrowInvalidOperation("callback failed");
}

// Leaves every test with the static fields as the engine found them.
class CameraCallbacks : public ::testing::Test
{
protected:
    void SetUp() override { g_Order.clear(); }
    void TearDown() override
    {
        Camera::onPreCull = nullptr;
        Camera::onPreRender = nullptr;
        Camera::onPostRender = nullptr;
    }
    using Handler = Camera::CameraEventHandler;
};

TEST_F(CameraCallbacks, UnsetFieldsReturnAtOnce)
{
    Camera::FireOnPreCull(nullptr);
    Camera::FireOnPreRender(nullptr);
    Camera::FireOnPostRender(nullptr);
    EXPECT_EQ(g_Order, "");
}

TEST_F(CameraCallbacks, CombinedDelegatesRunInCombinationOrderEachFromItsOwnField)
{
    Camera::onPreRender =
        pravik::Combine(pravik::NewDelegate<Handler, &First>(), pravik::NewDelegate<Handler, &Second>());
    // The pre-cull field stays unset while the other two are filled, so firing it must run
    // nothing.
    Camera::onPostRender = pravik::NewDelegate<Handler, &Second>();
    Camera::FireOnPreCull(nullptr);
    EXPECT_EQ(g_Order, "");
    Camera::FireOnPreRender(nullptr);
    EXPECT_EQ(g_Order, "first second ");
    Camera::FireOnPostRender(nullptr);
    EXPECT_EQ(g_Order, "first second second ");
}

TEST_F(CameraCallbacks, AnExceptionLeavesTheEntryPointAndSkipsTheRest)
{
    Camera::onPreCull =
        pravik::Combine(pravik::NewDelegate<Handler, &Throwing>(), pravik::NewDelegate<Handler, &First>());
    // The exception reaches the caller of the fire method, and the second delegate in the
    // combination never runs.
    EXPECT_EQ(managed_tests::RaisedClass([] { Camera::FireOnPreCull(nullptr); }),
              "InvalidOperationException");
    EXPECT_EQ(g_Order, "throwing ");
}

TEST(CameraWrappers, MouseRayCastUsesThePhysicsDefaultForTriggers)
{
    // Called for its effect: the recording natives must be in place before the camera is used.
    RenderingNatives();
    auto* camera = static_cast<Camera*>(pravik::AllocateObject(pravik::ClassOf<Camera>()));
    // The caller gives only a distance of 10 and a mask of 5. The third number in the recorded
    // call, 0, is the trigger setting that the wrapper adds.
    EXPECT_EQ(camera->RaycastTry(Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), 10.0f, 5), nullptr);
    EXPECT_EQ(LastCall(), "Camera::INTERNAL_CALL_RaycastTry(10, 5, 0)");
}

// ---- culling groups

std::string g_Events;
// Callbacks receive only the event, so those that change the group's delegate during delivery
// reach it through this global.
CullingGroup* g_Group = nullptr;
CullingGroup::StateChanged* g_Replacement = nullptr;

void Note(CullingGroupEvent e)
{
    // to_string promotes the one-byte states to int, so 0x80 prints as 128 and not as a character.
    g_Events += std::to_string(e.m_Index) + ":" + std::to_string(e.m_PreviousState) + ">" +
                std::to_string(e.m_CurrentState) + " ";
}
void NoteAndReplace(CullingGroupEvent e)
{
    // Noted before the swap, so the log shows that the first record still went to the old
    // callback.
    Note(e);
    g_Group->m_OnStateChanged = g_Replacement;
}
void Replaced(CullingGroupEvent e)
{
    g_Events += "replaced" + std::to_string(e.m_Index) + " ";
}
void NoteAndClear(CullingGroupEvent e)
{
    Note(e);
    g_Group->m_OnStateChanged = nullptr;
}

class CullingGroupEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        // A new group for every test, with no callback set; the first test depends on that.
        g_Group = static_cast<CullingGroup*>(pravik::AllocateObject(pravik::ClassOf<CullingGroup>()));
    }
    template <void (*F)(CullingGroupEvent)> static CullingGroup::StateChanged* Delegate()
    {
        return pravik::NewDelegate<CullingGroup::StateChanged, F>();
    }
    // Distinct indices and states, so that a record read at the wrong offset or out of order
    // changes the text. Records() points into this array, so it is valid only while the fixture
    // lives.
    CullingGroupEvent m_Records[3] = {{4, 0, 0x80}, {1, 0x80, 0}, {7, 1, 2}};
    pravik::IntPtr Records() { return pravik::IntPtr{m_Records}; }
};

TEST_F(CullingGroupEvents, NothingIsDeliveredWithoutACallbackOrRecords)
{
    CullingGroup::SendEvents(g_Group, Records(), 3);
    g_Group->m_OnStateChanged = Delegate<&Note>();
    // With a callback set but a count of zero, the record pointer is not followed.
    CullingGroup::SendEvents(g_Group, Records(), 0);
    EXPECT_EQ(g_Events, "");
    EXPECT_EQ(managed_tests::RaisedClass([&] { CullingGroup::SendEvents(nullptr, Records(), 3); }),
              "NullReferenceException");
}

TEST_F(CullingGroupEvents, RecordsArriveInArrayOrder)
{
    g_Group->m_OnStateChanged = Delegate<&Note>();
    CullingGroup::SendEvents(g_Group, Records(), 3);
    EXPECT_EQ(g_Events, "4:0>128 1:128>0 7:1>2 ");
}

TEST_F(CullingGroupEvents, TheCallbackIsReadAgainBeforeEachRecord)
{
    g_Replacement = Delegate<&Replaced>();
    // The first record replaces the callback while being delivered, so records 1 and 7 go to the
    // replacement within the same call.
    g_Group->m_OnStateChanged = Delegate<&NoteAndReplace>();
    CullingGroup::SendEvents(g_Group, Records(), 3);
    EXPECT_EQ(g_Events, "4:0>128 replaced1 replaced7 ");

    g_Events.clear();
    g_Group->m_OnStateChanged = Delegate<&NoteAndClear>();
    // A callback that disappears part way is not skipped: the second record finds null and raises,
    // after the first was delivered.
    EXPECT_EQ(managed_tests::RaisedClass([&] { CullingGroup::SendEvents(g_Group, Records(), 3); }),
              "NullReferenceException");
    EXPECT_EQ(g_Events, "4:0>128 ");
}

TEST(CullingGroupLifetime, TheFinaliserReportsOnlyAGroupStillAlive)
{
    managed_tests::RenderingRecord& record = RenderingNatives();
    auto* group = static_cast<CullingGroup*>(pravik::AllocateObject(pravik::ClassOf<CullingGroup>()));
    int native = 0;
    // The finaliser checks only whether the handle is non-zero, so the address of a local variable
    // is enough.
    group->m_Ptr.m_value = &native;
    group->Finalize();
    EXPECT_EQ(LastCall(), "CullingGroup::FinalizerFailure");
    // Emptied so that any call made by the second finalisation would show.
    record.calls.clear();
    group->Finalize(); // the handle is zero now
    EXPECT_TRUE(record.calls.empty());
}

TEST(CullingGroupLifetime, EventRecordsAreEightBytesApart)
{
    // The index takes four bytes and the two states one byte each, at 4 and 5. Alignment pads the
    // record to 8, the step by which SendEvents walks the native array.
    EXPECT_EQ(sizeof(CullingGroupEvent), 8u);
    EXPECT_EQ(offsetof(CullingGroupEvent, m_PreviousState), 4u);
    EXPECT_EQ(offsetof(CullingGroupEvent, m_CurrentState), 5u);
}

} // namespace
} // namespace CameraTests
