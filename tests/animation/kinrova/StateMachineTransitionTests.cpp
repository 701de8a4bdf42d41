/*
 * Tests the pieces that decide a transition without running a controller: the exit-time test,
 * single conditions, the walk through selectors and the list check that puts them together. The
 * fixture holds four parameters, their values, the reset bytes and one machine memory; the
 * functions return an answer and also write to that memory and those bytes, so both are checked.
 * Transitions and selectors are laid out as locals, with blob arrays pointing into vectors that
 * must stay alive and unchanged in size while they are used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/animation/kinrova/controller/StateMachineTransitions.h"
#include "tests/support/animation/CountingAllocator.h"

namespace StateMachineTransitionTests
{
namespace
{
using namespace kinrova;

// Lets a blob array look into a vector without copying. The vector keeps the storage, so it must
// outlive the array and must not grow afterwards; an empty vector gives a count of 0 and a null
// pointer.
template <class T> void Point(BlobArray<T>& array, std::vector<T>& items)
{
    array.count = uint32_t(items.size());
    array.data = items.empty() ? nullptr : items.data();
}

TEST(StateMachineExitTime, CrossingsAndOvershoots)
{
    // Times count whole loops, so 1.7 is 0.7 into the second pass. Up to 1 an exit time applies in
    // every loop: from 1.7 to 2.1 becomes 0.7 to 1.1, which passes 0.9 by 0.2. Above 1 it applies
    // once, so 2.5 is not met between 1.4 and 1.6.
    struct Case
    {
        float exitTime, previous, current;
        bool passes;
        float overshoot;
    } const cases[] = {
        {0.75f, 0.7f, 0.8f, true, 0.05f},      {0.9f, 1.7f, 2.1f, true, 0.2f}, // wrapped: q' = 1.1
        {0.75f, 0.625f, 0.875f, true, 0.125f}, {0.75f, 0.8f, 0.9f, false, 0},
        {2.5f, 2.4f, 2.6f, true, 0.1f}, // beyond 1: absolute time only
        {2.5f, 1.4f, 1.6f, false, 0},          {2.5f, 2.6f, 2.7f, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.exitTime) + " " + std::to_string(c.previous) + " " +
                     std::to_string(c.current));
        // Negative, which no passing case expects, so a pass that forgets to write the overshoot
        // is noticed.
        float overshoot = -1;
        EXPECT_EQ(TestExitTime(c.exitTime, c.previous, c.current, overshoot), c.passes);
        if (c.passes)
        {
            EXPECT_NEAR(overshoot, c.overshoot, 1e-6f);
        }
    }
}

// Parameters: 1 bool, 2 trigger, 3 int (3), 4 float (0.5).
class StateMachineParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All four entries start out as bools and are overwritten with their real types. This must
        // happen before CreateValueArray, which sizes its arrays from the constant.
        m_Constant = CreateValueArrayConstant(kBoolType, 4, m_Allocator);
        m_Constant->m_ValueArray[0] = ValueConstant{1, 0, kBoolType, 0};
        // The last field is the slot among values of the same storage. A trigger is stored with
        // the bools, so it takes slot 1 after the bool, while the int and the float each start at
        // 0.
        m_Constant->m_ValueArray[1] = ValueConstant{2, 0, kTriggerType, 1};
        m_Constant->m_ValueArray[2] = ValueConstant{3, 0, kIntType, 0};
        m_Constant->m_ValueArray[3] = ValueConstant{4, 0, kFloatType, 0};
        m_Values = CreateValueArray(*m_Constant, m_Allocator);
        m_Values->m_BoolValues[0] = false;
        m_Values->m_BoolValues[1] = true;
        m_Values->m_IntValues[0] = 3;
        m_Values->m_FloatValues[0] = 0.5f;
        m_Memory = CreateStateMachineMemory(1, 0, m_Allocator);
        // A duration of 1 makes state time and normalised time the same number.
        m_CurrentDuration = 1;
        m_Memory->m_CurrentStateDuration = m_CurrentDuration;
    }
    void TearDown() override
    {
        // The values are destroyed before the constant that describes them.
        DestroyStateMachineMemory(m_Memory, m_Allocator);
        DestroyValueArray(m_Values, m_Allocator);
        DestroyValueArrayConstant(m_Constant, m_Allocator);
    }
    // Each call bundles the same three arrays, so what one check marks in m_Reset is still there
    // after the next.
    TransitionParameters Parameters() { return TransitionParameters{m_Constant, m_Values, m_Reset}; }

    CountingAllocator m_Allocator;
    ValueArrayConstant* m_Constant = nullptr;
    ValueArray* m_Values = nullptr;
    StateMachineMemory* m_Memory = nullptr;
    // Consuming a trigger leaves a 1 here; the trigger at entry 1 shows up in m_Reset[1].
    uint8_t m_Reset[4] = {};
    float m_CurrentDuration = 0;
};

TEST_F(StateMachineParameters, ConditionsReadTheirParameterTypes)
{
    // Modes 0, 5 and 8 hold for no parameter, even where the threshold matches, and neither does a
    // condition whose parameter is absent. Bools answer to If and IfNot, and the trigger to If
    // like a bool.
    struct Case
    {
        uint32_t mode, id;
        float threshold;
        bool holds;
    } const cases[] = {
        {kConditionEquals, 3, 3.0f, true},
        {kConditionNotEqual, 3, 3.0f, false},
        {kConditionGreater, 1, -1.0f, false}, // a bool is never greater
        {kConditionGreater, 3, 2.5f, true},
        {kConditionLess, 4, 0.6f, true},
        {kConditionEquals, 4, 0.5f, false}, // equality is for ints
        {kConditionIf, 2, 0, true},
        {kConditionIf, 1, 0, false},
        {kConditionIfNot, 1, 0, true},
        {5, 3, 3.0f, false},
        {0, 1, 0, false},
        {8, 3, 3.0f, false},
        {kConditionIf, 99, 0, false}, // absent
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " on " + std::to_string(c.id));
        EXPECT_EQ(EvaluateCondition(ConditionConstant{c.mode, c.id, c.threshold}, Parameters()), c.holds);
    }
}

// Keeps each message in sending order as "message:path", for example "32:70". keepGoing is read at
// every check, so a test can stop the walk between two calls.
class RecordingSender : public StateMachineBehaviourSender
{
public:
    bool ShouldContinue() override { return keepGoing; }
    bool HasBehaviours() override { return true; }
    void SendStateMachineMessage(uint32_t message, uint32_t fullPathId) override
    {
        messages.push_back(std::to_string(message) + ":" + std::to_string(fullPathId));
    }
    std::vector<std::string> messages;
    bool keepGoing = true;
};

TEST_F(StateMachineParameters, SelectorsLeadOnUntilAStateOrStateZero)
{
    // Selector 0 (entry, path 70): on the trigger to selector 1; selector 1
    // (exit, path 71): to state 2. Selector 2 leads to itself.
    ConditionConstant trigger{kConditionIf, 2, 0};
    std::vector<OffsetPtr<ConditionConstant>> triggerConditions(1);
    triggerConditions[0] = &trigger;
    // A destination from kSelectorDestination upwards means a selector, the excess being its
    // index; smaller numbers such as the 2 below are states.
    SelectorTransitionConstant toSecond{kSelectorDestination + 1, {}};
    Point(toSecond.conditions, triggerConditions);
    // Without conditions a selector's transition is always taken, unlike a state's transition,
    // which then needs an exit time to fire.
    SelectorTransitionConstant toState{2, {}};
    SelectorTransitionConstant toItself{kSelectorDestination + 2, {}};
    std::vector<OffsetPtr<SelectorTransitionConstant>> first(1), second(1), third(1);
    first[0] = &toSecond;
    second[0] = &toState;
    third[0] = &toItself;
    SelectorStateConstant selectorStates[3] = {{{}, 70, true}, {{}, 71, false}, {{}, 72, true}};
    Point(selectorStates[0].transitions, first);
    Point(selectorStates[1].transitions, second);
    Point(selectorStates[2].transitions, third);
    std::vector<OffsetPtr<SelectorStateConstant>> selectorList(3);
    for (int i = 0; i < 3; ++i)
        selectorList[size_t(i)] = &selectorStates[i];
    BlobArray<OffsetPtr<SelectorStateConstant>> selectors;
    Point(selectors, selectorList);

    RecordingSender sender;
    m_Memory->m_TransitionType = 1;
    // The walk is selector 0, then selector 1, then state 2. Passing one entry and one exit
    // selector turns the transition type from 1 into 7.
    EXPECT_EQ(ResolveDestination(selectors, kSelectorDestination, Parameters(), *m_Memory, &sender), 2u);
    EXPECT_EQ(m_Memory->m_TransitionType, 7u);
    EXPECT_EQ(sender.messages, (std::vector<std::string>{"32:70", "64:71"}));
    EXPECT_EQ(m_Reset[1], 1); // the trigger was consumed

    // No destination is state 0 without looking at the selectors; a loop of
    // selectors ends after as many hops as there are; so does an index past them.
    sender.messages.clear();
    EXPECT_EQ(ResolveDestination(selectors, kNoDestination, Parameters(), *m_Memory, &sender), 0u);
    EXPECT_TRUE(sender.messages.empty());
    EXPECT_EQ(ResolveDestination(selectors, kSelectorDestination + 2, Parameters(), *m_Memory, &sender), 0u);
    // Three selectors allow three hops, and each hop through selector 2 sends its message before
    // the walk gives up.
    EXPECT_EQ(sender.messages.size(), 3u);
    EXPECT_EQ(ResolveDestination(selectors, kSelectorDestination + 9, Parameters(), *m_Memory, &sender), 0u);
    // A sender that stops gives state 0.
    sender.keepGoing = false;
    EXPECT_EQ(ResolveDestination(selectors, kSelectorDestination, Parameters(), *m_Memory, &sender), 0u);
}

TEST_F(StateMachineParameters, AnExitTimeTransitionFiresWithItsOvershoot)
{
    // From state 0: to itself on the bool (refused while idle), then to
    // state 1 at exit time 0.75 over 0.25.
    ConditionConstant onBool{kConditionIfNot, 1, 0};
    std::vector<OffsetPtr<ConditionConstant>> boolConditions(1);
    boolConditions[0] = &onBool;
    TransitionConstant self{};
    Point(self.conditions, boolConditions);
    self.destination = 0;
    TransitionConstant nothing{}; // neither exit time nor conditions: never fires
    nothing.destination = 1;
    TransitionConstant toB{};
    toB.destination = 1;
    toB.duration = 0.25f;
    toB.exitTime = 0.75f;
    toB.hasExitTime = true;
    // The list is tried from the front and the first transition that fires wins; its position is
    // what m_TransitionIndex records.
    std::vector<OffsetPtr<TransitionConstant>> transitions(3);
    transitions[0] = &self;
    transitions[1] = &nothing;
    transitions[2] = &toB;
    BlobArray<OffsetPtr<TransitionConstant>> list;
    Point(list, transitions);
    BlobArray<OffsetPtr<SelectorStateConstant>> noSelectors;
    GotoStateInfo gotoState{};
    // Differs from the 25 expected later, so the write on firing can be seen.
    uint32_t nextMessage = 128;

    // From 0 to 0.625 the exit time 0.75 is not reached. The condition of the self transition does
    // hold, since the bool is false; it is refused only because no transition is running.
    TransitionCheck check{&list, 3, 0, 0, 0.625f};
    TransitionListResult result =
        CheckTransitionList(check, noSelectors, Parameters(), *m_Memory, gotoState, nextMessage, nullptr);
    EXPECT_FALSE(result.fired);
    EXPECT_FALSE(m_Memory->m_InTransition);

    check.previousTime = 0.625f;
    check.currentTime = 0.875f;
    check.considered = 2; // the exit-time transition left out
    EXPECT_FALSE(
        CheckTransitionList(check, noSelectors, Parameters(), *m_Memory, gotoState, nextMessage, nullptr)
            .fired);
    check.considered = 3;
    result =
        CheckTransitionList(check, noSelectors, Parameters(), *m_Memory, gotoState, nextMessage, nullptr);
    ASSERT_TRUE(result.fired);
    EXPECT_FLOAT_EQ(result.overshoot, 0.125f);
    EXPECT_TRUE(m_Memory->m_InTransition);
    EXPECT_FALSE(m_Memory->m_InInterruptedTransition);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 1u);
    EXPECT_EQ(m_Memory->m_TransitionIndex, 2);
    EXPECT_EQ(m_Memory->m_TransitionSourceStateIndex, 0);
    EXPECT_EQ(m_Memory->m_TransitionStartTime, 0.75f);
    // The list check does not advance the fade. It hands the overshoot of 0.125 back in the result
    // and in gotoState.fixedTime, and leaves applying it to the caller.
    EXPECT_EQ(m_Memory->m_TransitionTime, 0.0f);
    EXPECT_EQ(m_Memory->m_TransitionDuration, 0.25f);
    EXPECT_TRUE(m_Memory->m_ActiveGotoState);
    EXPECT_EQ(gotoState.stateId, 0u);
    EXPECT_FLOAT_EQ(gotoState.fixedTime, 0.125f);
    EXPECT_EQ(nextMessage, 25u);

    // In a transition the self transition may fire: an interruption.
    result =
        CheckTransitionList(check, noSelectors, Parameters(), *m_Memory, gotoState, nextMessage, nullptr);
    // The exit time is crossed again in this call, but the self transition stands first in the
    // list and is no longer refused, so index 0 wins over index 2.
    ASSERT_TRUE(result.fired);
    EXPECT_EQ(m_Memory->m_TransitionIndex, 0);
    EXPECT_TRUE(m_Memory->m_InInterruptedTransition);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 0u);
}

TEST_F(StateMachineParameters, MemoryStartsIdleInTheDefaultState)
{
    StateMachineMemory* memory = CreateStateMachineMemory(2, 3, m_Allocator);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_CurrentStateIndex, 3u);
    EXPECT_EQ(memory->m_TransitionIndex, -1);
    EXPECT_EQ(memory->m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(memory->m_TransitionType, 1u);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray[1], 0.0f);
    DestroyStateMachineMemory(memory, m_Allocator);
    // The fixture's own blocks are live as well, so the loop compares with this count and not with
    // zero.
    const size_t live = m_Allocator.LiveCount();
    // Step 0 fails the first allocation and step 1 the second. In the second case a block already
    // obtained has to be given back, or the live count would grow.
    for (int64_t step = 0; step < 2; ++step)
    {
        m_Allocator.FailFrom(step);
        EXPECT_EQ(CreateStateMachineMemory(2, 3, m_Allocator), nullptr);
        EXPECT_EQ(m_Allocator.LiveCount(), live);
    }
    m_Allocator.NeverFail();
}
} // namespace
} // namespace StateMachineTransitionTests
