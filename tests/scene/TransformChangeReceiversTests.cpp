// A transform's change notice goes to the components of its game object
// through the receivers the object keeps: they must stay exactly the
// components the plain walk over the component list would reach, in its
// order, whatever changes the list or the registry between or during writes.
#include <cmath>
#include <string>
#include <vector>

#include "SceneTest.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"

namespace
{
// Write returns the notices that one position write caused, and Heard builds the list expected, so
// a test only has to say how many recorders ought to hear.
class TransformChangeReceiversTest : public SceneTest
{
protected:
    // A recorder joined as loading joins it: appended without the add rules.
    static Recorder& AttachRecorder(GameObject& go)
    {
        Recorder* recorder = dynamic_object_cast<Recorder>(CreateObjectOfClass(Recorder::kClassID));
        go.AttachComponentNoNotify(recorder);
        // Attaching without notification does not tell the object that the newcomer listens, so
        // its message interest is worked out again after each such attach.
        go.UpdateMessageInterest();
        return *recorder;
    }
    static Recorder& RecorderAt(GameObject& go, int index)
    {
        // The transform sits at index 0 of these objects, so recorders start at 1. The cast is
        // unchecked, and an index of 0 would be wrong.
        return *static_cast<Recorder*>(go.GetComponentAt(index));
    }
    // The events of one write of a new position.
    static std::vector<std::string> Write(GameObject& go)
    {
        ClearEvents();
        Transform& transform = TransformOf(go);
        // Adding 1 to x makes each call a real change; writing the value already held could go
        // unheard and spoil the count.
        transform.SetLocalPosition(transform.GetLocalPosition() + Vector3f(1.0f, 0.0f, 0.0f));
        std::vector<std::string> heard;
        for (const std::string& event : EventsOf(go.GetName()))
            if (event.rfind("changed", 0) == 0)
                heard.push_back(event);
        return heard;
    }
    static std::vector<std::string> Heard(int count)
    {
        // The mask 0x1 stands for a change of position alone. The strings are all alike, so a
        // comparison proves how many recorders heard, not which ones.
        return std::vector<std::string>(size_t(count), "changed 0x1");
    }
};

TEST_F(TransformChangeReceiversTest, EveryChangeOfTheComponentListIsSeenByTheNextWrite)
{
    GameObject& go = MakeRecordedObject("A");
    EXPECT_EQ(Write(go), Heard(1));

    AttachRecorder(go);
    AttachRecorder(go);
    EXPECT_EQ(Write(go), Heard(3)) << "recorders joined since the last write hear it";

    // The list holds the transform at 0 and recorders at 1 to 3, so this takes the middle recorder
    // and leaves two.
    go.RemoveComponentAtIndex(2);
    EXPECT_EQ(Write(go), Heard(2));

    // Taking the list to change it in place, as cloning and loading do.
    Component* last = go.GetComponentAt(go.GetComponentCount() - 1);
    // No call follows to refresh the object's message interest: taking the container has to be
    // enough to make the kept receivers out of date, or the next write would still reach the
    // destroyed recorder.
    go.GetComponentContainerInternal().pop_back();
    last->SetGameObjectInternal(nullptr);
    DestroyObjectUnchecked(last);
    EXPECT_EQ(Write(go), Heard(1));

    // Moving the transform away from the front keeps the recorder a receiver.
    go.MoveComponentEntry(0, 1);
    EXPECT_EQ(Write(go), Heard(1));
    // Back in front, because the next step takes index 1 to be the recorder.
    go.MoveComponentEntry(1, 0);

    // An entry whose component is gone is passed over, as the walk passes it.
    go.GetComponentContainerInternal()[1].component = nullptr;
    EXPECT_EQ(Write(go), Heard(0));
}

// Two local values written together are one notice naming what changed; a
// value equal to the one held is left as it is, and two such are no notice.
TEST_F(TransformChangeReceiversTest, TwoLocalValuesWrittenTogetherAreOneNoticeOfWhatChanged)
{
    struct Case
    {
        const char* name;
        void (*write)(Transform& t);
        // Empty when the write must cause no notice at all.
        std::vector<std::string> heard;
    };
    // The rotation every case starts from. It is normalised like the ones written and differs from
    // the 0.5 rotation below, so writing that one counts as a change.
    const Quaternionf held = NormalizeSafeRotation(Quaternionf(0, 0, 0.3f, 1));
    // Half-angle sines and cosines: a quarter turn about z, and none.
    static constexpr float kQuarterTurn[2] = {0.70710678f, 0.70710678f};
    // The sine comes first, then the cosine. A quarter turn has a half angle of 45 degrees, where
    // both are 0.7071; no turn gives 0 and 1. Both arrays are static, so the lambdas below can use
    // them without a capture.
    static constexpr float kNoTurn[2] = {0.0f, 1.0f};
    // The expected masks follow from what really changed: 0x1 for position, 0x2 for rotation, 0x3
    // for both. Every case with a new scale expects 0xB, which is 0x1 + 0x2 + 0x8, even when the
    // scale is the only value that changed.
    const Case cases[] = {
        {"position and scale",
         [](Transform& t) { t.SetLocalPositionAndScale(Vector3f(5, 6, 7), Vector3f(2, 2, 2)); },
         {"changed 0xB"}},
        {"position alone of the two",
         [](Transform& t) { t.SetLocalPositionAndScale(Vector3f(5, 6, 7), t.GetLocalScale()); },
         {"changed 0x1"}},
        {"scale alone of the two",
         [](Transform& t) { t.SetLocalPositionAndScale(t.GetLocalPosition(), Vector3f(1, 3, 1)); },
         {"changed 0xB"}},
        {"position and rotation",
         [](Transform& t) {
             t.SetLocalPositionAndRotation(Vector3f(5, 6, 7),
                                           NormalizeSafeRotation(Quaternionf(0, 0, 0.5f, 1)));
         },
         {"changed 0x3"}},
        {"rotation alone of the two",
         [](Transform& t) {
             // The position passed is the one held, so it drops out of the notice, although the
             // call writes both values.
             t.SetLocalPositionAndRotation(t.GetLocalPosition(),
                                           NormalizeSafeRotation(Quaternionf(0, 0, 0.5f, 1)));
         },
         {"changed 0x2"}},
        {"position, scale and rotation",
         [](Transform& t)
         {
             t.SetLocalPositionScaleAndRotation(Vector3f(5, 6, 7), Vector3f(2, 2, 2),
                                                NormalizeSafeRotation(Quaternionf(0, 0, 0.5f, 1)));
         },
         {"changed 0xB"}},
        {"position and rotation of the three",
         [](Transform& t)
         {
             t.SetLocalPositionScaleAndRotation(Vector3f(5, 6, 7), t.GetLocalScale(),
                                                NormalizeSafeRotation(Quaternionf(0, 0, 0.5f, 1)));
         },
         {"changed 0x3"}},
        {"rotation alone of the three",
         [](Transform& t)
         {
             t.SetLocalPositionScaleAndRotation(t.GetLocalPosition(), t.GetLocalScale(),
                                                NormalizeSafeRotation(Quaternionf(0, 0, 0.5f, 1)));
         },
         {"changed 0x2"}},
        {"scale alone of the three",
         [](Transform& t) {
             t.SetLocalPositionScaleAndRotation(t.GetLocalPosition(), Vector3f(1, 3, 1),
                                                t.GetLocalRotation());
         },
         {"changed 0xB"}},
        {"the three values held",
         [](Transform& t) {
             t.SetLocalPositionScaleAndRotation(t.GetLocalPosition(), t.GetLocalScale(),
                                                t.GetLocalRotation());
         },
         {}},
        {"the values held",
         [](Transform& t) { t.SetLocalPositionAndScale(t.GetLocalPosition(), t.GetLocalScale()); },
         {}},
        {"position and a uniform scale",
         [](Transform& t) { t.SetLocalPositionAndUniformScale(5, 6, 7, 2.0f); },
         {"changed 0xB"}},
        {"position alone of the two, the uniform scale held",
         [](Transform& t) { t.SetLocalPositionAndUniformScale(5, 6, 7, 1.0f); },
         {"changed 0x1"}},
        {"a uniform scale alone of the two",
         [](Transform& t)
         {
             t.SetLocalPositionAndUniformScale(t.GetLocalPosition().x, t.GetLocalPosition().y,
                                               t.GetLocalPosition().z, 0.5f);
         },
         {"changed 0xB"}},
        {"the values held, the scale uniform",
         [](Transform& t)
         {
             // Every case starts at scale (1, 1, 1), so a uniform 1.0 is the scale already held
             // and nothing is left to announce.
             t.SetLocalPositionAndUniformScale(t.GetLocalPosition().x, t.GetLocalPosition().y,
                                               t.GetLocalPosition().z, 1.0f);
         },
         {}},
        {"position, a uniform scale and rotation",
         [](Transform& t)
         {
             t.SetLocalPositionUniformScaleAndRotation(5, 6, 7, 2.0f,
                                                       NormalizeSafeRotation(Quaternionf(0, 0, 0.5f, 1)));
         },
         {"changed 0xB"}},
        {"position and rotation of the three, the uniform scale held",
         [](Transform& t)
         {
             t.SetLocalPositionUniformScaleAndRotation(5, 6, 7, 1.0f,
                                                       NormalizeSafeRotation(Quaternionf(0, 0, 0.5f, 1)));
         },
         {"changed 0x3"}},
        {"a uniform scale alone of the three",
         [](Transform& t)
         {
             t.SetLocalPositionUniformScaleAndRotation(t.GetLocalPosition().x, t.GetLocalPosition().y,
                                                       t.GetLocalPosition().z, 3.0f, t.GetLocalRotation());
         },
         {"changed 0xB"}},
        {"the three values held, the scale uniform",
         [](Transform& t)
         {
             t.SetLocalPositionUniformScaleAndRotation(t.GetLocalPosition().x, t.GetLocalPosition().y,
                                                       t.GetLocalPosition().z, 1.0f, t.GetLocalRotation());
         },
         {}},
        {"the values held, with the rotation",
         [](Transform& t) { t.SetLocalPositionAndRotation(t.GetLocalPosition(), t.GetLocalRotation()); },
         {}},
        {"position, a uniform scale and a turn about z",
         [](Transform& t) { t.SetLocalPositionUniformScaleAndTurnAboutZ(5, 6, 7, 2.0f, kQuarterTurn); },
         {"changed 0xB"}},
        {"position and a turn of the three, the uniform scale held",
         [](Transform& t) { t.SetLocalPositionUniformScaleAndTurnAboutZ(5, 6, 7, 1.0f, kQuarterTurn); },
         {"changed 0x3"}},
        {"a turn alone of the three, the uniform scale held",
         [](Transform& t)
         {
             const Vector3f p = t.GetLocalPosition();
             t.SetLocalPositionUniformScaleAndTurnAboutZ(p.x, p.y, p.z, 1.0f, kQuarterTurn);
         },
         {"changed 0x2"}},
        {"a uniform scale alone of the three, a turn by nothing",
         [](Transform& t)
         {
             // Scaling to 3 changes one value only, yet the whole 0xB is expected, the same as
             // when position and scale change together.
             const Vector3f p = t.GetLocalPosition();
             t.SetLocalPositionUniformScaleAndTurnAboutZ(p.x, p.y, p.z, 3.0f, kNoTurn);
         },
         {"changed 0xB"}},
        {"the three values held, a turn by nothing",
         [](Transform& t)
         {
             // Shows that the turn is applied to the rotation held: taken as the whole rotation,
             // no turn would be the identity, which differs from the held one and would cause a
             // notice.
             const Vector3f p = t.GetLocalPosition();
             t.SetLocalPositionUniformScaleAndTurnAboutZ(p.x, p.y, p.z, 1.0f, kNoTurn);
         },
         {}},
    };
    for (const Case& c : cases)
    {
        // The object is named after its case, and events are looked up by that name, so one case
        // does not count the notices of another.
        GameObject& go = MakeRecordedObject(c.name);
        Transform& transform = TransformOf(go);
        transform.SetLocalTRS(Vector3f(1, 2, 3), held, Vector3f(1, 1, 1));
        // Cleared after the starting values are written, so their own notices do not count.
        ClearEvents();
        c.write(transform);
        std::vector<std::string> heard;
        for (const std::string& event : EventsOf(go.GetName()))
            if (event.rfind("changed", 0) == 0)
                heard.push_back(event);
        EXPECT_EQ(heard, c.heard) << c.name;
    }

    // An equal value keeps the bits it has: -0 stays where +0 is written.
    GameObject& go = MakeRecordedObject("signed zero");
    Transform& transform = TransformOf(go);
    // Negative and positive zero compare equal, so an ordinary comparison cannot show whether the
    // stored value was overwritten; signbit can.
    transform.SetLocalPosition(Vector3f(-0.0f, 1, 1));
    transform.SetLocalPositionAndScale(Vector3f(0.0f, 1, 1), Vector3f(2, 2, 2));
    EXPECT_TRUE(std::signbit(transform.GetLocalPosition().x));
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(2, 2, 2));
    transform.SetLocalPositionAndRotation(Vector3f(0.0f, 1, 1), held);
    EXPECT_TRUE(std::signbit(transform.GetLocalPosition().x));
    EXPECT_EQ(transform.GetLocalRotation(), held);
    // Equal to the held rotation in every comparison, as that one has 0 in x and y, but different
    // in its sign bits.
    const Quaternionf negativeZeroes(-0.0f, -0.0f, held.z, held.w);
    // The transform already holds a rotation equal to negativeZeroes, so writing that directly
    // might leave the +0 parts in place. Going through the identity first makes the next write a
    // real change.
    transform.SetLocalRotation(Quaternionf(0, 0, 0, 1));
    transform.SetLocalRotation(negativeZeroes);
    // Only the scale is new. Position and rotation equal those held except for the sign of zero,
    // and the changed scale must not carry them along into an overwrite.
    transform.SetLocalPositionScaleAndRotation(Vector3f(0.0f, 1, 1), Vector3f(3, 3, 3), held);
    EXPECT_TRUE(std::signbit(transform.GetLocalPosition().x));
    EXPECT_TRUE(std::signbit(transform.GetLocalRotation().x));
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(3, 3, 3));
    // A turn by nothing makes +0 of the -0 parts: equal, so they stay.
    transform.SetLocalPositionUniformScaleAndTurnAboutZ(0.0f, 1, 1, 4, kNoTurn);
    EXPECT_TRUE(std::signbit(transform.GetLocalPosition().x));
    EXPECT_TRUE(std::signbit(transform.GetLocalRotation().x) && std::signbit(transform.GetLocalRotation().y));
    EXPECT_EQ(transform.GetLocalRotation(), negativeZeroes);
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(4, 4, 4));
}

// A receiver that adds or removes components while it hears a notice: the
// components after it hear what the plain walk over the changed list gives.
TEST_F(TransformChangeReceiversTest, AReceiverChangingTheListLeavesTheRestToTheChangedList)
{
    struct Case
    {
        const char* name;
        void (*hook)(Recorder&);
        // How many recorders hear the very notice during which the hook changes the list, starting
        // from three.
        int heard;
    };
    const Case cases[] = {
        {"adds one after itself",
         [](Recorder& r)
         {
             // The newcomer is appended behind the last recorder, so the notice under way still
             // reaches it: 3 + 1 = 4.
             Recorder* added = dynamic_object_cast<Recorder>(CreateObjectOfClass(Recorder::kClassID));
             r.GetGameObject().AttachComponentNoNotify(added);
             r.GetGameObject().UpdateMessageInterest();
         },
         4},
        {"removes the last one",
         [](Recorder& r)
         {
             GameObject& go = r.GetGameObject();
             // The last recorder is taken out and destroyed before its turn comes. The first and
             // the middle one make 2, and a pointer kept to the last must not be followed any
             // more.
             Component* last = go.GetComponentAt(go.GetComponentCount() - 1);
             go.RemoveComponentAtIndex(go.GetComponentCount() - 1);
             DestroyObjectUnchecked(last);
         },
         2},
        {"removes itself",
         [](Recorder& r)
         {
             GameObject& go = r.GetGameObject();
             // With the middle recorder gone from index 2, the last one slides from 3 to 2. A
             // plain walk goes on at index 3, past the end, and so skips it: the first and the
             // middle recorder make 2.
             go.RemoveComponentAtIndex(go.IndexOfComponent(&r));
             // The recorder is only detached here and not destroyed, since it is still handling
             // the notice. The cleared pointer is what the loop below goes by to destroy it
             // afterwards.
             r.SetGameObjectInternal(nullptr);
         },
         2},
    };
    for (const Case& c : cases)
    {
        GameObject& go = MakeRecordedObject(c.name);
        AttachRecorder(go);
        AttachRecorder(go);
        // The first notice reaches the middle recorder, which changes the list.
        Recorder& middle = RecorderAt(go, 2);
        middle.transformChangedHook = c.hook;
        EXPECT_EQ(Write(go), Heard(c.heard)) << c.name;
        // The next write starts on the changed list and reaches every recorder in it, including
        // the one skipped when the middle one removed itself.
        EXPECT_EQ(Write(go), Heard(go.GetComponentCount() - 1)) << c.name << ": the next write";
        // True only for the case that removes itself: no list holds that recorder any more, so it
        // is destroyed here, after both writes.
        if (middle.GetGameObjectPtr() == nullptr)
            DestroyObjectUnchecked(&middle);
    }
}

// The physics switches its classes' transform notices off while it writes
// transforms itself, and back on.
TEST_F(TransformChangeReceiversTest, AClassSwitchedOffHearsNothingUntilSwitchedOn)
{
    MessageHandlerRegistry& registry = *GetMessageHandlerRegistry();
    const int messageID = kOnTransformChanged.messageID;
    GameObject& go = MakeRecordedObject("A");
    AttachRecorder(go);
    EXPECT_EQ(Write(go), Heard(2));

    // The switch belongs to the class, so both recorders fall silent at once. The component list
    // has not changed, so the kept receivers have to follow the registry as well as the list.
    registry.SetCanHandleMessage(Recorder::kClassID, messageID, false);
    EXPECT_EQ(Write(go), Heard(0));
    registry.SetCanHandleMessage(Recorder::kClassID, messageID, true);
    EXPECT_EQ(Write(go), Heard(2));

    // Switched off by the first receiver's notice: the second one hears nothing of it.
    RecorderAt(go, 1).transformChangedHook = [](Recorder&)
    {
        GetMessageHandlerRegistry()->SetCanHandleMessage(Recorder::kClassID, kOnTransformChanged.messageID,
                                                         false);
    };
    EXPECT_EQ(Write(go), Heard(1));
    // The setting belongs to the class and not to this object, so it is put back before the test
    // ends.
    registry.SetCanHandleMessage(Recorder::kClassID, messageID, true);
}

// An object keeps a few receivers; one with more walks its list on every
// notice, and goes back to keeping them when enough are gone.
TEST_F(TransformChangeReceiversTest, AnyNumberOfReceiversAllHear)
{
    GameObject& go = MakeRecordedObject("A");
    // The counts climb, jump to 70 and come down again, so that 1 to 4 are each met while growing
    // and while shrinking, and the change between keeping receivers and walking the list is
    // crossed in both directions.
    for (int recorders : {1, 2, 3, 4, 5, 70, 4, 3, 2, 1})
    {
        while (go.GetComponentCount() - 1 < recorders)
            AttachRecorder(go);
        while (go.GetComponentCount() - 1 > recorders)
        {
            // Recorders are taken from the end, which leaves the transform at index 0 alone, and
            // each leaves the list before it is destroyed.
            Component* last = go.GetComponentAt(go.GetComponentCount() - 1);
            go.RemoveComponentAtIndex(go.GetComponentCount() - 1);
            DestroyObjectUnchecked(last);
        }
        EXPECT_EQ(Write(go), Heard(recorders)) << recorders;
        // Written a second time with the list unchanged, so receivers kept since the first write
        // are put to the test as well.
        EXPECT_EQ(Write(go), Heard(recorders)) << recorders << ", again";
    }
    // A receiver of a walking object that adds one after itself.
    for (int i = 0; i < 4; ++i)
        AttachRecorder(go);
    // The loop above ends with one recorder, and four more make five.
    RecorderAt(go, 2).transformChangedHook = [](Recorder& r)
    {
        Recorder* added = dynamic_object_cast<Recorder>(CreateObjectOfClass(Recorder::kClassID));
        r.GetGameObject().AttachComponentNoNotify(added);
        r.GetGameObject().UpdateMessageInterest();
    };
    // Five recorders plus the one appended during the notice, which the walk still reaches at the
    // end of the list.
    EXPECT_EQ(Write(go), Heard(6));
}

} // namespace
