/*
 * Drives tree wind with hand-made curves, set times and wind zones built in the test, then
 * compares strengths, phases, gust times and shader vectors with numbers worked out by hand. The
 * state tests call SetWind and then Advance with an absolute time, so what moves depends on the
 * gap since the previous Advance. The manager tests put zones in the shared zone list, mark a
 * state as changed and call Update, which passes the summed wind on to the state. The zone list,
 * the wind manager and the gust random state outlive a single test, so the helpers here undo what
 * they register.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/gi/TreeWind.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
// A curve that counts its sample: value i at sample i, times scale.
WindStrengthCurve Ramp(float scale = 1.0f)
{
    WindStrengthCurve curve;
    for (int i = 0; i < 10; ++i)
        curve.values[i] = float(i) * scale;
    return curve;
}

// A state with ramps everywhere and the given response times, at time 0.
TreeWindState MakeState(float strengthResponse = 0.0f, float directionResponse = 0.0f)
{
    TreeWindState state;
    TreeWindParameters& p = state.parameters;
    p.strengthResponse = strengthResponse;
    p.directionResponse = directionResponse;
    // Oscillator k gets a slope of k + 1, so a mixed-up oscillator index shows in the result: at
    // sample 9, oscillator 0 runs at 9 and oscillator 3 at 36.
    for (int k = 0; k < 10; ++k)
        p.speedCurves[k] = Ramp(float(k + 1));
    p.globalCurve = p.branch1 = p.branch2 = p.whip1 = p.whip2 = Ramp();
    p.adherence1 = p.adherence2 = p.adherence3 = Ramp();
    p.leaf1.ripple = p.leaf1.twitch = p.leaf2.ripple = Ramp();
    p.leaf1.twitchScalar = p.leaf2.twitchScalar = 1.0f;
    p.frondRipple = Ramp();
    p.globalScalar1 = 4.0f;
    p.animationScale = 2.0f;
    // Spends the first advance, which only records the time. Later advances in a test therefore
    // measure from 0, and Advance(true, 1.0) covers exactly one second.
    state.Advance(true, 0.0);
    return state;
}

float Strength(const TreeWindState& state)
{
    // Reads the strength as the shader gets it, with the gust added. GetCurrentStrength gives the
    // steady wind without the gust.
    return state.GetShaderValue(kTreeWindVector).w;
}

// Wind zones on game objects of their own, listed while the test runs.
class WindZones
{
public:
    ~WindZones()
    {
        // The list holds pointers into m_Zones, and the zones point at transforms of the objects
        // destroyed next, so it is emptied first. This clears the whole list, including entries
        // added through another WindZones.
        GetWindZones().clear();
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
    }
    // Creates an object, places and turns it, and lists a zone that uses its transform. The
    // returned reference stays valid while more zones are added, so a test can change the zone
    // later.
    WindZone& Add(int32_t mode, const Vector3f& position, const Vector3f& forward, float strength,
                  float radius = 20.0f)
    {
        GameObject* object = CreateGameObject("zone", "Transform", nullptr);
        m_Objects.push_back(object);
        Transform* transform = object->FindTransform();
        transform->SetPosition(position);
        transform->SetRotation(LookRotationOrIdentity(forward));
        // The aggregate takes the radius before the strength, the reverse of the parameter order
        // above. Both are floats, so swapping them would still compile.
        m_Zones.push_back(WindZone{transform, mode, radius, strength});
        GetWindZones().push_back(&m_Zones.back());
        return m_Zones.back();
    }

private:
    static Quaternionf LookRotationOrIdentity(const Vector3f& forward)
    {
        // Starts as identity so that the result is defined even if the call below leaves it
        // unwritten.
        Quaternionf rotation = Quaternionf::identity;
        LookRotationToQuaternion(forward, Vector3f(0, 1, 0), rotation);
        return rotation;
    }
    std::vector<GameObject*> m_Objects;
    // A deque, because push_back leaves pointers to existing elements valid. With a vector, growth
    // would leave dangling pointers in the shared zone list.
    std::deque<WindZone> m_Zones;
};
} // namespace

TEST(TreeWindState, CurvesAreReadAtTheClampedStrength)
{
    // With a gust-free strength B the curves sit at 9 B: B = 1 gives the last
    // sample, 0 the first, 0.5 the mean of samples 4 and 5.
    const struct
    {
        float strength;
        float sample;
    } cases[] = {{1.0f, 9.0f}, {0.0f, 0.0f}, {0.5f, 4.5f}, {3.0f, 9.0f}};
    // The last case, 3.0, goes beyond the range: it must act like 1.0 both in the reported
    // strength and in the curve sample.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strength);
        TreeWindState state = MakeState();
        state.SetWind(Vector3f(0, 0, 1), c.strength);
        state.Advance(true, 1.0);
        EXPECT_FLOAT_EQ(Strength(state), std::fmin(c.strength, 1.0f));
        EXPECT_FLOAT_EQ(state.GetShaderValue(kTreeWindGlobal).y, c.sample);
        EXPECT_FLOAT_EQ(state.GetShaderValue(kTreeWindBranchWhip).x, c.sample);
        // 0.25 is the reciprocal of the 4 that MakeState stores in globalScalar1, and it does not
        // vary with the strength.
        EXPECT_FLOAT_EQ(state.GetShaderValue(kTreeWindGlobal).z, 0.25f);
        // Oscillator k ran one second at speed (k + 1) * sample.
        EXPECT_FLOAT_EQ(state.GetPhase(3), 4.0f * c.sample);
        EXPECT_FLOAT_EQ(state.GetShaderValue(kTreeWindLeaf1Ripple).x, 4.0f * c.sample);
        EXPECT_FLOAT_EQ(state.GetShaderValue(kTreeWindFrondRipple).x, 10.0f * c.sample);
        // The first leaf twitch divides by oscillator 5's speed, 0 at rest.
        const float speed5 = 6.0f * c.sample;
        // At full strength speed5 is 6 * 9 = 54, giving 10 / 54, about 0.185. At strength 0 the
        // quotient would be infinite, so 0 is expected instead.
        EXPECT_FLOAT_EQ(state.GetShaderValue(kTreeWindLeaf1Twitch).y, speed5 > 0 ? 10.0f / speed5 : 0.0f);
        // The offset moves along the wind, which blows along +z here, so x stays 0 even though
        // animationScale is 2.
        EXPECT_FLOAT_EQ(state.GetAnimationOffset().x, 0.0f);
        EXPECT_FLOAT_EQ(state.GetShaderValue(kTreeWindVector).z, 1.0f);
    }
}

TEST(TreeWindState, TheFirstAdvanceMovesNothing)
{
    // Built by hand, since MakeState would already have used up the first advance.
    TreeWindState state;
    state.parameters.speedCurves[0] = Ramp();
    state.parameters.animationScale = 1.0f;
    // A high frequency makes a gust likely as soon as one is allowed, so a target of 0 after the
    // first advance means something.
    state.parameters.gustFrequency = 100.0f;
    state.gustingEnabled = true;
    state.parameters.gustStrength1 = state.parameters.gustStrength2 = 0.5f;
    state.SetWind(Vector3f(1, 0, 0), 1.0f);
    state.Advance(true, 5.0);
    EXPECT_EQ(state.GetPhase(0), 0.0f);
    EXPECT_EQ(state.GetAnimationOffset().x, 0.0f);
    EXPECT_EQ(state.GetCurrentGust(), 0.0f);
    EXPECT_EQ(state.GetGustTarget(), 0.0) << "no gust started";
    // One second after the recorded time 5, full strength along +x at scale 1 moves the offset by
    // 1. Counting from time 0 would have given 6.
    state.Advance(true, 6.0);
    EXPECT_GT(state.GetPhase(0), 0.0f);
    EXPECT_FLOAT_EQ(state.GetAnimationOffset().x, 1.0f);
}

TEST(TreeWindState, ATinySpeedGivesNoTwitch)
{
    TreeWindState state = MakeState();
    state.parameters.speedCurves[5] = WindStrengthCurve();
    // Strength 1 reads the last sample, so oscillator 5 runs at 1e-7. That is above zero, yet
    // dividing 10 by it would give a twitch of 1e8, so the cut-off has to lie above this speed.
    state.parameters.speedCurves[5].values[9] = 1e-7f;
    state.SetWind(Vector3f(0, 0, 1), 1.0f);
    state.Advance(true, 1.0);
    EXPECT_EQ(state.GetShaderValue(kTreeWindLeaf1Twitch).y, 0.0f);
    // The second leaf group does not depend on oscillator 5, so its twitch must survive.
    EXPECT_NE(state.GetShaderValue(kTreeWindLeaf2Twitch).y, 0.0f);
}

TEST(TreeWindState, StrengthAndDirectionEaseOverTheirResponseTimes)
{
    TreeWindState state = MakeState(2.0f, 2.0f);
    // Strength 0 -> 1 takes T0 * 1 = 2 s, smoothstep in between.
    state.SetWind(Vector3f(1, 0, 0), 1.0f);
    state.Advance(true, 1.0);
    EXPECT_FLOAT_EQ(state.GetCurrentStrength(), 0.5f);
    state.Advance(true, 2.0);
    EXPECT_FLOAT_EQ(state.GetCurrentStrength(), 1.0f);
    // The same wind again restarts nothing.
    state.SetWind(Vector3f(1, 0, 0), 1.0f);
    state.Advance(true, 2.5);
    EXPECT_FLOAT_EQ(state.GetCurrentStrength(), 1.0f);

    // Reversed: the middle direction is 0, so the old direction holds to
    // halfway, is 0 exactly there and the new one after. The turn takes T1.
    state.SetWind(Vector3f(-1, 0, 0), 1.0f);
    // The turn starts at the last advance, 2.5, and lasts 2 s, so it ends at 4.5 with its middle
    // at 3.5. Times 3.0, 3.5 and 3.6 fall before, on and after that middle.
    state.Advance(true, 3.0);
    EXPECT_EQ(state.GetCurrentDirection(), Vector3f(1, 0, 0));
    state.Advance(true, 3.5);
    EXPECT_EQ(state.GetCurrentDirection(), Vector3f(0, 0, 0));
    state.Advance(true, 3.6);
    EXPECT_EQ(state.GetCurrentDirection(), Vector3f(-1, 0, 0));
}

TEST(TreeWindState, AZeroResponseTimeSetsTheStrengthAtOnce)
{
    TreeWindState state = MakeState(0.0f, 0.0f);
    state.SetWind(Vector3f(0, 1, 0), 0.75f);
    // No time has passed and the response time is 0, so a plain elapsed / duration would be 0 / 0.
    // The NaN check below guards this case.
    state.Advance(true, 0.0);
    EXPECT_EQ(state.GetCurrentStrength(), 0.75f);
    EXPECT_EQ(state.GetCurrentDirection(), Vector3f(0, 1, 0));
    EXPECT_FALSE(std::isnan(Strength(state)));
}

TEST(TreeWindState, DisabledAdvancesWriteWindOffAndKeepTheSimulation)
{
    TreeWindState state = MakeState();
    state.SetWind(Vector3f(0, 0, 1), 1.0f);
    state.Advance(true, 1.0);
    const float phase = state.GetPhase(0);
    const Vector4f anchor = state.GetShaderValue(kTreeWindBranchAnchor);
    // The wind-off values are not all zero: the direction keeps a unit x and several scale-like
    // components are 1. Phase and strength are kept so that the wind can resume where it stopped.
    state.Advance(false, 2.0);
    EXPECT_EQ(state.GetShaderValue(kTreeWindVector), Vector4f(1, 0, 0, 0));
    EXPECT_EQ(state.GetShaderValue(kTreeWindGlobal), Vector4f(0, 0, 1, 1));
    EXPECT_EQ(state.GetShaderValue(kTreeWindLeaf1Ripple).z, 1.0f);
    EXPECT_EQ(state.GetShaderValue(kTreeWindLeaf2Ripple).z, 1.0f);
    EXPECT_EQ(state.GetShaderValue(kTreeWindFrondRipple), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(state.GetShaderValue(kTreeWindBranchAnchor).w, anchor.w) << "left as it was";
    EXPECT_EQ(state.GetShaderValue(kTreeWindBranchAnchor).x, 0.0f);
    EXPECT_EQ(state.GetPhase(0), phase);
    EXPECT_EQ(state.GetCurrentStrength(), 1.0f);
    // The next advance measures from the disabled one: one second more.
    state.Advance(true, 3.0);
    // Oscillator 0 runs at 9 per second. If the disabled advance had not moved the time on, two
    // seconds would count here and the phase would grow by 18.
    EXPECT_FLOAT_EQ(state.GetPhase(0), phase + 9.0f);
}

TEST(TreeWindState, GustsRiseHoldAndFallOnTheSharedDraws)
{
    TreeWindState state = MakeState(1.0f, 0.0f);
    TreeWindParameters& p = state.parameters;
    p.gustFrequency = 100.0f;
    // Equal bounds for strength and for hold make their two draws irrelevant to the result, so
    // just the rise and fall draws enter the expected times.
    p.gustStrength1 = p.gustStrength2 = 0.6f;
    p.gustHold1 = p.gustHold2 = 2.0f;
    p.gustRiseScale = 1.0f;
    p.gustFallScale = 1.0f;
    state.gustingEnabled = true;

    // The draws the gust will make: chance, strength, rise, hold, fall.
    RandomState copy = GetWindGustRandomState();
    // The draws come from a copy taken before the advance, so reading them ahead does not move the
    // shared generator. Their order must match the order in which the gust uses them.
    float draws[5];
    for (float& draw : draws)
        draw = float(NextRandom(copy) & 0x7FFFFFu) * (1.0f / 8388607.0f);
    state.Advance(true, 1.0);
    ASSERT_GT(draws[0], 0.0f);
    // Target 0.6 over a current strength of 0: g = 0.6 + 0.5 * 0.4.
    const double g = 0.8;
    EXPECT_NEAR(state.GetGustTarget(), 0.6, 1e-6);
    // The rise lasts between g and 2 g, here 0.8 to 1.6 s, and a draw of 1 gives the shorter time.
    // The fall below works likewise between 2 g and 3 g, 1.6 to 2.4 s.
    const double riseEnd = 1.0 + (g * draws[2] + 2 * g * (1 - draws[2]));
    EXPECT_NEAR(state.GetGustRiseEnd(), riseEnd, 1e-6);
    EXPECT_NEAR(state.GetGustHoldEnd(), riseEnd + 2.0, 1e-6);
    const double end = riseEnd + 2.0 + (2 * g * draws[4] + 3 * g * (1 - draws[4]));
    EXPECT_NEAR(state.GetGustEnd(), end, 1e-6);
    // At its start the logistic curve has barely left the start value.
    EXPECT_NEAR(state.GetCurrentGust(), 0.6 / (1 + std::exp(6.0)), 1e-6);

    // Falling, past the hold: no new gust can start there.
    const RandomState before = GetWindGustRandomState();
    // Halfway through the fall, whatever lengths were drawn.
    const double t = riseEnd + 2.0 + (end - riseEnd - 2.0) * 0.5;
    state.Advance(true, t);
    // An unchanged generator shows that no chance was drawn for a new gust while this one was
    // still falling.
    EXPECT_EQ(GetWindGustRandomState().w, before.w);
    // The exponent is 0 at the halfway point, so s = 0.5 and the gust is 0.6 * (1 - (0.25 + 0.25))
    // = 0.3.
    const double s = 1.0 / (1.0 + std::exp(-(6.0 * 0.5 - 6.0 * 0.5)));
    EXPECT_NEAR(state.GetCurrentGust(), 0.6 * (1.0 - (0.5 * s + 0.25)), 1e-5);
    // The steady strength is 0 because no wind was set, so the shader strength is the gust alone.
    EXPECT_NEAR(Strength(state), 0.0f + state.GetCurrentGust(), 1e-6);

    // Past its end the gust is over (and none starts without a chance).
    p.gustFrequency = 0.0f;
    state.Advance(true, end + 5.0);
    EXPECT_EQ(state.GetCurrentGust(), 0.0f);
}

TEST(TreeWindState, AGustNeverLiftsTheWindAboveOne)
{
    TreeWindState state = MakeState(0.0f, 0.0f);
    state.SetWind(Vector3f(1, 0, 0), 0.7f);
    state.Advance(true, 0.0);
    TreeWindParameters& p = state.parameters;
    p.gustFrequency = 100.0f;
    p.gustStrength1 = p.gustStrength2 = 0.6f;
    state.gustingEnabled = true;
    state.Advance(true, 1.0);
    // 0.7 + 0.6 would be 1.3, so the target is cut to the 0.3 that remains below 1.
    EXPECT_NEAR(state.GetGustTarget(), 0.3, 1e-6);
    EXPECT_LE(Strength(state), 1.0f);
}

TEST(TreeWindState, TheGustGeneratorStartsFromSeedZero)
{
    RandomState state;
    SeedRandomState(state, 0);
    // Each word is the previous one times 1812433253, plus 1, modulo 2^32: 0, then 1, then
    // 1812433254, then 1900727103.
    EXPECT_EQ(state.x, 0u);
    EXPECT_EQ(state.y, 1u);
    EXPECT_EQ(state.z, 1812433254u);
    EXPECT_EQ(state.w, 1900727103u);
}

class WindManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = GetWindManager();
        ASSERT_NE(m_Manager, nullptr) << "made at start-up";
        m_State = MakeState();
        // The entry points at the fixture's own state, so TearDown must remove it before the
        // fixture is destroyed. Being the first entry, it is the one that Step marks.
        m_Manager->GetStates().push_back(WindStateEntry{&m_State, true});
    }
    void TearDown() override
    {
        m_Manager->GetStates().clear();
        // Walks a copy of the list, so that destroying a wind cannot disturb the iteration.
        for (LocalTreeWind* wind : std::vector<LocalTreeWind*>(m_Manager->GetLocalWinds().begin(),
                                                               m_Manager->GetLocalWinds().end()))
            m_Manager->DestroyLocalWind(wind);
    }
    void Step(float t)
    {
        // Update clears the flag, so it is set again for every step. Pass a new time as well: a
        // repeated time gets the wind already sampled for it.
        m_Manager->GetStates()[0].changed = true;
        m_Manager->Update(t);
    }

    WindManager* m_Manager = nullptr;
    TreeWindState m_State;
    WindZones m_Zones;
};

TEST_F(WindManagerTest, DirectionalZonesSumAndTheStateFollows)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<Vector3f, float>> zones;
        Vector3f direction;
        float strength;
    } cases[] = {
        {"no zones keep the direction", {}, Vector3f(1, 0, 0), 0.0f},
        {"one zone", {{Vector3f(0, 0, 1), 0.5f}}, Vector3f(0, 0, 1), 0.5f},
        {"two opposite zones cancel",
         {{Vector3f(0, 0, 1), 0.5f}, {Vector3f(0, 0, -1), 0.5f}},
         Vector3f(0, 0, 1),
         0.0f},
    };
    // The cases run at times 2, 3 and 4, so each samples the zones afresh. They also share
    // m_State, and their order matters: the cancelling pair keeps the +z direction left by the
    // case before it.
    float t = 1.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Scoped to one case, so its zones are unlisted before the next case adds its own.
        WindZones zones;
        for (const auto& zone : c.zones)
            zones.Add(kWindZoneDirectional, Vector3f::zero, zone.first, zone.second);
        Step(t += 1.0f);
        EXPECT_NEAR(m_State.GetTargetStrength(), c.strength, 1e-6f);
        EXPECT_NEAR(m_State.GetTargetDirection().x, c.direction.x, 1e-6f);
        EXPECT_NEAR(m_State.GetTargetDirection().z, c.direction.z, 1e-6f);
        EXPECT_FALSE(m_Manager->GetStates()[0].changed);
        EXPECT_EQ(m_Manager->GetLastUpdateTime(), t);
    }
}

TEST_F(WindManagerTest, TheGlobalWindIsSampledOncePerTime)
{
    WindZone& zone = m_Zones.Add(kWindZoneDirectional, Vector3f::zero, Vector3f(1, 0, 0), 0.25f);
    Step(2.0f);
    zone.windMain = 0.75f;
    // The same time as before, so the new windMain must not show until time 3.
    Step(2.0f);
    EXPECT_FLOAT_EQ(m_State.GetTargetStrength(), 0.25f) << "the cached wind of time 2";
    Step(3.0f);
    EXPECT_FLOAT_EQ(m_State.GetTargetStrength(), 0.75f);
}

TEST_F(WindManagerTest, AStateNotChangedOnlyTakesTheTime)
{
    m_Zones.Add(kWindZoneDirectional, Vector3f::zero, Vector3f(1, 0, 0), 1.0f);
    Step(1.0f);
    const float phase = m_State.GetPhase(0);
    // Calls Update directly, because Step would set the flag again. The phase stands still while
    // the time moves to 4, so these three seconds are not caught up later.
    m_Manager->Update(4.0f);
    EXPECT_EQ(m_State.GetPhase(0), phase);
    EXPECT_EQ(m_State.GetLastTime(), 4.0);
}

TEST_F(WindManagerTest, SphericalZonesReachLocalWindsWithinTheirRadius)
{
    // A tree 2 high at x = 10; a zone 5 from its bounds and one 15 away.
    LocalTreeWind* tree = m_Manager->CreateLocalWind(AABB(Vector3f(10, 1, 0), Vector3f(1, 1, 1)));
    ASSERT_NE(tree, nullptr);
    tree->state = MakeState();
    // The bounds start at x = 9, 5 away and inside the radius of 6, while their centre is slightly
    // more than 6 away. The zone therefore counts only if distance is measured to the bounds.
    m_Zones.Add(kWindZoneSpherical, Vector3f(4, 1.5f, 0), Vector3f(0, 0, 1), 0.5f, 6.0f);
    m_Zones.Add(kWindZoneSpherical, Vector3f(-6, 1.5f, 0), Vector3f(0, 0, 1), 0.5f, 6.0f);
    m_Zones.Add(kWindZoneDirectional, Vector3f::zero, Vector3f(0, 0, 1), 0.25f);
    // Without the flag, Update would give the tree the time but no new wind.
    tree->changed = true;
    m_Manager->Update(1.0f);
    // The near zone blows from (4, 1.5) to the point half an extent above the
    // centre, (10, 1.5): along +x; the directional zone adds +z.
    EXPECT_NEAR(tree->state.GetTargetDirection().x, 0.5f / std::sqrt(0.3125f), 1e-5f);
    // The sum is (0.5, 0, 0.25), of length sqrt(0.25 + 0.0625), about 0.559. The near zone adds
    // its full 0.5 with no falloff, and its +z forward plays no part.
    EXPECT_NEAR(tree->state.GetTargetDirection().z, 0.25f / std::sqrt(0.3125f), 1e-5f);
    EXPECT_NEAR(tree->state.GetTargetStrength(), std::sqrt(0.3125f), 1e-5f);
    // The registered state sees the directional zone only.
    EXPECT_FLOAT_EQ(m_State.GetTargetStrength(), 0.25f);
    EXPECT_FALSE(tree->changed);
}

TEST(WindProperties, TheWindOffBlocksHoldZeroes)
{
    const ShaderPropertySheet* tree = GetTreeWindOffProperties();
    const ShaderPropertySheet* billboard = GetBillboardWindOffProperties();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(billboard, nullptr);
    EXPECT_EQ(tree->GetPropertyCount(), 16);
    EXPECT_EQ(billboard->GetPropertyCount(), 4);
    // -1 means that the block has no such property; an index of 0 or more means that it has.
    EXPECT_EQ(tree->FindVectorIndex(GetTreeWindAnimationPropertyID()), -1);
    EXPECT_GE(tree->FindVectorIndex(GetTreeWindPropertyID(kTreeWindFrondRipple)), 0);
    EXPECT_GE(billboard->FindVectorIndex(GetTreeWindPropertyID(kTreeWindBranchAdherences)), 0);
    EXPECT_EQ(billboard->FindVectorIndex(GetTreeWindPropertyID(kTreeWindBranch)), -1);
    EXPECT_GE(tree->FindFloatIndex(GetWindEnabledPropertyID()), 0);
    Vector4f value;
    uint32_t index = 0;
    ASSERT_TRUE(tree->FindVector(GetTreeWindPropertyID(kTreeWindVector), value, index));
    // All zero, unlike a disabled Advance, which writes (1, 0, 0, 0) to the same vector.
    EXPECT_EQ(value, Vector4f(0, 0, 0, 0));
}
