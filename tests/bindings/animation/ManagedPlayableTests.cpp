// The managed playable over the director's natives: identity and equality,
// release by Dispose and by the finaliser, and the port checks the managed
// side makes before a connection reaches the graph.
#include <gtest/gtest.h>

#include <vector>

#include "managed/engine/events/Playable.h"
#include "runtime/animation/DirectorManager.h"
#include "tests/managed/engine/TestHelpers.h"

namespace
{
using managed_tests::RaisedClass;
using managed_tests::RaisedMessage;
using TavroEngine::Experimental::Director::Playable;

// Make keeps the playables it creates in m_Made, so TearDown can release them even when a test
// stops early at a failed assertion.
class ManagedPlayable : public testing::Test
{
protected:
    void TearDown() override
    {
        // Some of these a test has already disposed or finalised; this relies on a second Dispose
        // doing nothing.
        for (Playable* p : m_Made)
            p->Dispose();
        // Dispose only lets go of the node. The director frees it in phase 3, so without this run
        // the nodes would still be counted when the next test starts.
        GetDirectorManager().RunPhase(3);
    }
    Playable* Make()
    {
        auto* p = pravik::New<Playable>();
        m_Made.push_back(p);
        return p;
    }

    std::vector<Playable*> m_Made;
};

TEST_F(ManagedPlayable, EachPlayableHasItsOwnIdentityAndAReleasedOneEqualsNull)
{
    DirectorManager& director = GetDirectorManager();
    // Takes in or frees whatever is still pending, so that live is a steady base for the counts
    // below.
    director.RunPhase(3);
    const int live = director.LivePlayableCount();
    Playable* a = Make();
    Playable* b = Make();
    director.RunPhase(3);
    EXPECT_EQ(director.LivePlayableCount(), live + 2);
    EXPECT_NE(a->GetHashCode(), b->GetHashCode());
    EXPECT_TRUE(Playable::op_Equality(a, a));
    EXPECT_TRUE(Playable::op_Inequality(a, b));
    EXPECT_FALSE(a->Equals(b));
    EXPECT_FALSE(a->Equals(pravik::New<pravik::Object>())) << "another type counts as null";
    EXPECT_TRUE(Playable::op_Implicit(a));
    EXPECT_TRUE(Playable::HasNativePlayable(a));

    a->Dispose();
    EXPECT_TRUE(Playable::op_Equality(a, nullptr));
    EXPECT_FALSE(Playable::op_Implicit(a));
    EXPECT_TRUE(a->Equals(nullptr));
    EXPECT_FALSE(Playable::HasNativePlayable(a));
    // A second Dispose must not hand the node over again: the count below goes from live + 2 to
    // live + 1, not to live.
    a->Dispose();
    EXPECT_EQ(RaisedMessage([&] { a->get_time(); }, "NullReferenceException"), "GetRef");
    director.RunPhase(3);
    EXPECT_EQ(director.LivePlayableCount(), live + 1) << "freed once, on the main thread";

    // The finaliser lets go the same way; the director frees the node.
    b->Finalize();
    EXPECT_TRUE(Playable::op_Equality(b, nullptr));
    director.RunPhase(3);
    EXPECT_EQ(director.LivePlayableCount(), live);

    EXPECT_EQ(RaisedClass([] { Playable::HasNativePlayable(nullptr); }), "NullReferenceException");
    // Passing false creates the object without a node, so it equals null from the start and needs
    // no entry in m_Made.
    auto* bare = pravik::New<Playable>(false);
    EXPECT_TRUE(Playable::op_Equality(bare, nullptr)) << "no native node asked for";
}

TEST_F(ManagedPlayable, PortChecksComeBeforeTheGraph)
{
    Playable* mixer = Make();
    Playable* a = Make();
    Playable* b = Make();
    Playable* c = Make();
    // No ports are given, so the inputs fill in the order of the calls: a lands on 0 and b on 1.
    EXPECT_TRUE(Playable::Connect(a, mixer));
    EXPECT_TRUE(Playable::Connect(b, mixer));
    EXPECT_EQ(mixer->get_inputCount(), 2);
    EXPECT_TRUE(Playable::op_Equality(mixer->GetInput(0), a));
    EXPECT_TRUE(Playable::op_Equality(mixer->GetInput(1), b));

    // The source's port is checked against the source's inputs, as the
    // target's is against the target's: -1 passes both.
    EXPECT_EQ(RaisedClass([&] { Playable::Connect(mixer, c, 2, 0); }), "IndexOutOfRangeException");
    // The target port -1 is allowed, so it is the source port -2 that raises here.
    EXPECT_EQ(RaisedClass([&] { Playable::Connect(mixer, c, -2, -1); }), "IndexOutOfRangeException");
    // Disconnect has no "any port" value, so -1 is out of range here although Connect accepts it.
    EXPECT_EQ(RaisedClass([&] { Playable::Disconnect(mixer, -1); }), "IndexOutOfRangeException");
    EXPECT_EQ(RaisedClass([&] { mixer->GetInputWeight(2); }), "IndexOutOfRangeException");
    // None of the refused calls left a port behind on c.
    EXPECT_EQ(c->get_inputCount(), 0);

    Playable* released = pravik::New<Playable>();
    released->Dispose();
    // The message has to name the offending argument, so the text is searched and not just the
    // exception's class.
    std::string named = RaisedMessage([&] { Playable::Connect(released, c); }, "NullReferenceException");
    EXPECT_NE(named.find("source"), std::string::npos) << named;
    named = RaisedMessage([&] { Playable::Disconnect(nullptr, 0); }, "NullReferenceException");
    EXPECT_NE(named.find("target"), std::string::npos) << named;
    EXPECT_EQ(RaisedClass([&] { Playable::Connect(a, nullptr); }), "NullReferenceException");

    EXPECT_TRUE(mixer->SetInputWeight(1, 0.25f));
    EXPECT_EQ(mixer->GetInputWeight(1), 0.25f);
    // Disconnecting empties port 0 but keeps it, so b stays on port 1 and the list below still
    // gets two items.
    Playable::Disconnect(mixer, 0);
    EXPECT_EQ(mixer->GetInput(0), nullptr);

    auto* list = pravik::New<Playable::PlayableList>();
    // Two stale entries go in first, so an item that GetInputs failed to overwrite would show up
    // as c.
    list->Add(c);
    list->Add(c);
    mixer->GetInputs(list);
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Item(0), nullptr);
    EXPECT_EQ(list->get_Item(1), b);
    // The same list now shrinks from two items to one, which shows that the count is set anew and
    // not added to.
    b->GetOutputs(list);
    ASSERT_EQ(list->get_Count(), 1);
    EXPECT_EQ(list->get_Item(0), mixer);
    EXPECT_EQ(RaisedClass([&] { mixer->GetInputs(static_cast<Playable::PlayableList*>(nullptr)); }),
              "NullReferenceException");
}

} // namespace
