/*
 * Simulates how wind moves trees and packs the result into shader vectors. Once a frame
 * UpdateWindZones gives the manager the current time; the manager sums the directional zones, adds
 * the spherical zones in reach for local winds, and hands the sum to changed states through
 * SetWind before stepping them with Advance. The manager, the pool of local winds and the wind-off
 * sheets exist from InitializeWind to CleanupWind, and the gusts of all states draw from one
 * shared random generator.
 */
#include "runtime/gi/TreeWind.h"

#include <cmath>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/FixedSizePool.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
// The order must match TreeWindVector, because the enum value is the index. The sixteenth name has
// no vector in the enum and sits at index kTreeWindVectorCount, 15.
const char* const kVectorNames[kTreeWindVectorCount + 1] = {
    "_TreeWindVector",      "_TreeWindGlobal",       "_TreeWindBranch",           "_TreeWindBranchTwitch",
    "_TreeWindBranchWhip",  "_TreeWindBranchAnchor", "_TreeWindBranchAdherences", "_TreeWindTurbulences",
    "_TreeWindLeaf1Ripple", "_TreeWindLeaf1Tumble",  "_TreeWindLeaf1Twitch",      "_TreeWindLeaf2Ripple",
    "_TreeWindLeaf2Tumble", "_TreeWindLeaf2Twitch",  "_TreeWindFrondRipple",      "_TreeWindAnimation",
};

struct WindProperties
{
    int32_t vectors[kTreeWindVectorCount + 1];
    int32_t enabled;

    WindProperties()
    {
        for (int i = 0; i <= kTreeWindVectorCount; ++i)
            vectors[i] = FastPropertyName(kVectorNames[i]).index;
        enabled = FastPropertyName("_WindEnabled").index;
    }
};

const WindProperties& Properties()
{
    static const WindProperties s_Properties;
    return s_Properties;
}

// These four are null before InitializeWind and again after CleanupWind.
WindManager* g_WindManager = nullptr;
FixedSizePool* g_LocalWindPool = nullptr;
ShaderPropertySheet* g_TreeWindOff = nullptr;
ShaderPropertySheet* g_BillboardWindOff = nullptr;

// Room for fifteen vectors and the switch; the billboard sheet below holds three vectors and the
// switch.
constexpr int kTreeWindOffRoom = 16;
constexpr int kBillboardWindOffRoom = 4;
constexpr uint32_t kLocalWindPoolBlock = 16 * 1024;
// Below it a speed divides a twitch into nothing (2^-23).
constexpr float kSpeedEpsilon = 1.1920929e-7f;
constexpr float kWindEpsilon = 0.000001f;

void InitializeWind(void*)
{
    g_LocalWindPool =
        TavroNew<FixedSizePool>(kMemRenderer, "LocalTreeWind", uint32_t(sizeof(LocalTreeWind)),
                                kLocalWindPoolBlock, kMemRenderer, uint32_t(alignof(LocalTreeWind)));
    g_WindManager = TavroNew<WindManager>(kMemRenderer);
    const WindProperties& properties = Properties();
    g_TreeWindOff = TavroNew<ShaderPropertySheet>(kMemRenderer, kMemRenderer);
    g_TreeWindOff->ReserveProperties(kTreeWindOffRoom);
    g_TreeWindOff->SetFloat(properties.enabled, false, 0.0f);
    for (int i = 0; i < kTreeWindVectorCount; ++i)
        g_TreeWindOff->SetVector(properties.vectors[i], Vector4f(0, 0, 0, 0), false);
    g_BillboardWindOff = TavroNew<ShaderPropertySheet>(kMemRenderer, kMemRenderer);
    g_BillboardWindOff->ReserveProperties(kBillboardWindOffRoom);
    g_BillboardWindOff->SetFloat(properties.enabled, false, 0.0f);
    for (int vector : {kTreeWindVector, kTreeWindGlobal, kTreeWindBranchAdherences})
        g_BillboardWindOff->SetVector(properties.vectors[vector], Vector4f(0, 0, 0, 0), false);
}

void CleanupWind(void*)
{
    if (g_BillboardWindOff != nullptr)
        ThreadSharedObject::Release(g_BillboardWindOff, kMemRenderer);
    if (g_TreeWindOff != nullptr)
        ThreadSharedObject::Release(g_TreeWindOff, kMemRenderer);
    g_BillboardWindOff = g_TreeWindOff = nullptr;
    // The local winds live in pool memory and are listed by the manager, so their destructors have
    // to run while both still exist. Their memory goes with the pool.
    if (g_WindManager != nullptr)
        for (LocalTreeWind* wind : g_WindManager->GetLocalWinds())
            wind->~LocalTreeWind();
    TavroDelete(g_WindManager, kMemRenderer);
    TavroDelete(g_LocalWindPool, kMemRenderer);
    g_WindManager = nullptr;
    g_LocalWindPool = nullptr;
}

StaticInitAndCleanupRegistration g_WindRegistration(&InitializeWind, &CleanupWind, 1);

float DrawGustRandom()
{
    // Keeps the low 23 bits and scales by 1 / (2^23 - 1), so both 0 and 1 can come out. Adding or
    // reordering draws changes the gusts that follow.
    return float(NextRandom(GetWindGustRandomState()) & 0x7FFFFFu) * (1.0f / 8388607.0f);
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

double Clamp01(double value)
{
    return value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f::zero;
}

// A transition's progress: 1 once the end is reached, and at once when it
// has no length.
float Progress(double t, double start, double end)
{
    if (end == start)
        return 1.0f;
    return float(Clamp01((t - start) / (end - start)));
}

// The logistic step of the gusts over u in [0, 1].
double GustCurve(double u)
{
    // The exponent works out to 12u - 6, so the curve runs from about 0.0025 at u = 0 through 0.5
    // at the middle to about 0.9975 at u = 1.
    return 1.0 / (1.0 + std::exp(-(6.0 * u - 6.0 * (1.0 - u))));
}

// How long a response of time T takes over a change of size d.
double ResponseTime(float T, double d)
{
    // Equals T / 2 * (1 + d): with T = 2 seconds, no change takes 1 second, a change of 0.5 takes
    // 1.5 and a change of 1 takes 2.
    return double(T) * d + (double(T) * 0.5) * (1.0 - d);
}

// Where one advance reads its curves: two neighbouring samples and the
// weight between them.
struct CurvePosition
{
    int i = 0, j = 0;
    float f = 0.0f;

    explicit CurvePosition(float strength)
    {
        // Ten samples span nine intervals: strength 0.5 gives c = 4.5, so samples 4 and 5 are
        // mixed half and half. From strength 1 up both indices are 9, which keeps j inside the
        // array.
        const float c = 9.0f * strength;
        i = int(c);
        if (i > 8)
            i = j = 9;
        else if (i < 0)
            i = j = 0;
        else
        {
            j = i + 1;
            f = c - float(i);
        }
    }
    float operator()(const WindStrengthCurve& curve) const
    {
        return (1.0f - f) * curve.values[i] + f * curve.values[j];
    }
};
} // namespace

// ---- the state

void TreeWindState::SetWind(const Vector3f& direction, float strength)
{
    const TreeWindParameters& p = parameters;
    // Repeating the same target must not restart a transition under way, or steady wind would keep
    // pushing its end back.
    if (direction.x != m_TargetDirection.x || direction.y != m_TargetDirection.y ||
        direction.z != m_TargetDirection.z)
    {
        m_TargetDirection = direction;
        // 0 for the same direction, 0.5 for a right angle and 1 for the opposite one, so a larger
        // turn takes longer.
        const float f = 1.0f - (Dot(m_CurrentDirection, direction) + 1.0f) * 0.5f;
        m_DirectionStart = m_LastTime;
        m_DirectionEnd = m_LastTime + ResponseTime(p.directionResponse, double(f));
        m_DirectionAtStart = m_CurrentDirection;
        // The turn goes through this middle to stay even: from (1, 0, 0) to (0, 0, 1) it is about
        // (0.71, 0, 0.71).
        m_MiddleDirection = NormalizeOrZero((m_CurrentDirection + direction) * 0.5f);
    }
    if (strength != m_TargetStrength)
    {
        // Measured from the strength reached so far, not from the old target, since the new
        // transition starts there.
        const float d = std::fabs(strength - m_CurrentStrength);
        m_StrengthStart = m_LastTime;
        m_StrengthEnd = m_LastTime + ResponseTime(p.strengthResponse, double(d));
        m_StrengthAtStart = m_CurrentStrength;
        m_TargetStrength = strength;
    }
}

void TreeWindState::UpdateGust(double t, double dt)
{
    const TreeWindParameters& p = parameters;
    // A new gust can start after the last one has ended or while it holds, but not during its rise
    // or fall.
    if (t > m_GustEnd || (m_GustRiseEnd < t && t < m_GustHoldEnd))
    {
        const float r = DrawGustRandom();
        // dt stands on both sides, so the odds per step don't depend on its length: a frequency of
        // 5 passes when the draw exceeds about 0.95. With dt = 0 the strict comparison fails and
        // no gust starts.
        if (dt * (1.0 - double(r)) < double(p.gustFrequency) * dt * 0.01)
        {
            m_GustStart = t;
            m_GustStartValue = m_CurrentGust;
            const double r2 = DrawGustRandom();
            m_GustTarget = double(p.gustStrength1) * r2 + double(p.gustStrength2) * (1.0 - r2);
            // The gust gets only what the current strength leaves free below 1: at strength 0.7 a
            // drawn target of 0.5 becomes 0.3.
            const double room = 1.0 - double(m_CurrentStrength);
            if (m_GustTarget > room)
                m_GustTarget = room;
            // One response time g sizes both ramps: before scaling, the rise lasts g to 2g and the
            // fall 2g to 3g. With g = 1 second, r3 = 0.25 and a scale of 1, the rise takes 1.75
            // seconds.
            const double g =
                ResponseTime(p.strengthResponse, std::fabs(m_GustTarget - double(m_CurrentStrength)));
            const double r3 = DrawGustRandom();
            const double scale = m_GustTarget > double(m_CurrentGust) ? p.gustRiseScale : p.gustFallScale;
            m_GustRiseEnd = t + scale * (g * r3 + 2.0 * g * (1.0 - r3));
            const double r4 = DrawGustRandom();
            m_GustHoldEnd = m_GustRiseEnd + double(p.gustHold1) * r4 + double(p.gustHold2) * (1.0 - r4);
            const double r5 = DrawGustRandom();
            m_GustEnd = m_GustHoldEnd + double(p.gustFallScale) * (2.0 * g * r5 + 3.0 * g * (1.0 - r5));
        }
    }
    // During the hold neither branch below applies, so the gust keeps its value.
    double gust = m_CurrentGust;
    if (t < m_GustRiseEnd)
    {
        const double s = GustCurve((t - m_GustStart) / (m_GustRiseEnd - m_GustStart));
        gust = m_GustTarget * s + m_GustStartValue * (1.0 - s);
    }
    else if (t > m_GustHoldEnd && m_GustEnd > 0.0 && m_GustEnd > m_GustHoldEnd)
    {
        // Not clamped: past the end the value goes below 0 and the clamp
        // below ends the gust.
        const double u = (t - m_GustHoldEnd) / (m_GustEnd - m_GustHoldEnd);
        const double w = 0.5 * GustCurve(u) + 0.5 * u;
        gust = m_GustTarget * (1.0 - w);
    }
    // Clamp01 lets a NaN through, since both its comparisons fail, so NaN is caught first and
    // becomes 1.
    m_CurrentGust = std::isnan(gust) ? 1.0f : Clamp01(float(gust));
}

// Adds the offset to the y of the current direction, normalizes the result and moves the anchor
// along it by the product of the two scales. Advance calls it once the step's direction is set.
Vector3f TreeWindState::ComputeBranchAnchor() const
{
    const TreeWindParameters& p = parameters;
    const Vector3f n = NormalizeOrZero(
        Vector3f(m_CurrentDirection.x, m_CurrentDirection.y + p.anchorOffset, m_CurrentDirection.z));
    return p.branchAnchor + (n * p.anchorLengthScale) * p.anchorDistanceScale;
}

// Several vectors are set only in part; the components left out, such as the anchor's w, keep what
// they had.
void TreeWindState::WriteWindOffValues()
{
    Vector4f* v = m_ShaderValues;
    v[kTreeWindVector] = Vector4f(1, 0, 0, 0);
    v[kTreeWindGlobal] = Vector4f(0, 0, 1, 1);
    v[kTreeWindBranch] = Vector4f(0, 0, 0, 0);
    v[kTreeWindBranchTwitch] = Vector4f(0, 0, 0, 0);
    v[kTreeWindBranchWhip].x = v[kTreeWindBranchWhip].y = 0.0f;
    v[kTreeWindBranchAnchor].x = v[kTreeWindBranchAnchor].y = v[kTreeWindBranchAnchor].z = 0.0f;
    v[kTreeWindBranchAdherences].x = v[kTreeWindBranchAdherences].y = v[kTreeWindBranchAdherences].z = 0.0f;
    v[kTreeWindTurbulences].x = v[kTreeWindTurbulences].y = 0.0f;
    for (int ripple : {kTreeWindLeaf1Ripple, kTreeWindLeaf2Ripple})
    {
        v[ripple].x = v[ripple].y = 0.0f;
        v[ripple].z = 1.0f;
    }
    v[kTreeWindLeaf1Tumble] = v[kTreeWindLeaf2Tumble] = Vector4f(0, 0, 0, 0);
    for (int twitch : {kTreeWindLeaf1Twitch, kTreeWindLeaf2Twitch})
        v[twitch].x = v[twitch].y = v[twitch].z = 0.0f;
    v[kTreeWindFrondRipple] = Vector4f(0, 0, 0, 1);
}

void TreeWindState::Advance(bool enabled, double t)
{
    // -1 marks a state that has had no time yet; its first step has length 0, so the phases don't
    // leap ahead by the whole clock time.
    const double dt = m_LastTime == -1.0 ? 0.0 : t - m_LastTime;
    m_LastTime = t;
    if (!enabled)
    {
        WriteWindOffValues();
        return;
    }
    const TreeWindParameters& p = parameters;
    // Runs before the strength is eased, so the gust works with the strength of the previous step.
    if (gustingEnabled)
        UpdateGust(t, dt);

    const float u = Progress(t, m_DirectionStart, m_DirectionEnd);
    // Averages a linear and a smoothstep ease; the first half of h leads to the middle direction,
    // the second on to the target. u = 0.25 gives h of about 0.203, or 41 percent of the first
    // leg.
    const float h = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
    const Vector3f direction = h < 0.5f ? Lerp(m_DirectionAtStart, m_MiddleDirection, 2.0f * h)
                                        : Lerp(m_MiddleDirection, m_TargetDirection, 2.0f * h - 1.0f);
    m_CurrentDirection = NormalizeOrZero(direction);
    const Vector3f anchor = ComputeBranchAnchor();

    const float v = Progress(t, m_StrengthStart, m_StrengthEnd);
    const float w = v * v * (3.0f - 2.0f * v);
    m_CurrentStrength = m_StrengthAtStart * (1.0f - w) + m_TargetStrength * w;
    // The gust was limited against an earlier strength, so the sum can pass 1: 0.8 plus a gust of
    // 0.4 counts as 1.
    const float B = Clamp01(m_CurrentStrength + m_CurrentGust);

    m_AnimationOffset.x =
        float(double(m_AnimationOffset.x) + dt * double(p.animationScale * (m_CurrentDirection.x * B)));
    m_AnimationOffset.y =
        float(double(m_AnimationOffset.y) + dt * double(p.animationScale * (m_CurrentDirection.y * B)));

    const CurvePosition at(B);
    float speeds[10];
    for (int k = 0; k < 10; ++k)
    {
        speeds[k] = at(p.speedCurves[k]);
        m_Increments[k] = float(dt * double(speeds[k]));
        // Phases add up speed times dt instead of multiplying the speed by the total time, so a
        // change of speed causes no jump.
        m_Phases[k] += m_Increments[k];
    }

    Vector4f* out = m_ShaderValues;
    const Vector3f& d = m_CurrentDirection;
    out[kTreeWindVector] = Vector4f(d.x, d.y, d.z, B);
    out[kTreeWindGlobal] = Vector4f(m_Phases[0], at(p.globalCurve),
                                    p.globalScalar1 != 0.0f ? 1.0f / p.globalScalar1 : 1.0f, p.globalScalar2);
    out[kTreeWindBranch] = Vector4f(m_Phases[1], at(p.branch1), m_Phases[2], at(p.branch2));
    out[kTreeWindBranchTwitch] = Vector4f(p.twitch1, p.twitch2, p.twitch3, p.twitch4);
    out[kTreeWindBranchWhip].x = at(p.whip1);
    out[kTreeWindBranchWhip].y = at(p.whip2);
    const float n = Magnitude(anchor);
    // The unit direction goes into xyz and the length into w; the test avoids dividing by a zero
    // length.
    out[kTreeWindBranchAnchor] =
        n != 0.0f ? Vector4f(anchor.x / n, anchor.y / n, anchor.z / n, n) : Vector4f(0, 0, 0, 0);
    Vector4f& adherences = out[kTreeWindBranchAdherences];
    adherences.x = at(p.adherence1);
    adherences.y = at(p.adherence2) * (p.options[kTreeWindScaleAdherence2] ? p.anchorLengthScale : 1.0f);
    adherences.z = at(p.adherence3) * (p.options[kTreeWindScaleAdherence3] ? p.anchorLengthScale : 1.0f);
    out[kTreeWindTurbulences].x = p.turbulence1;
    out[kTreeWindTurbulences].y = p.turbulence2;
    // Ties a leaf group to its output vectors and phases, so that one loop serves both groups.
    // Phase 0 goes to the global vector, 1 and 2 to the branches, 3 to 8 to the leaves and 9 to
    // the fronds.
    struct Leaf
    {
        const TreeWindLeafGroup& group;
        int ripple, tumble, twitch, ripplePhase, tumblePhase, twitchPhase;
    };
    const Leaf leaves[2] = {
        {p.leaf1, kTreeWindLeaf1Ripple, kTreeWindLeaf1Tumble, kTreeWindLeaf1Twitch, 3, 4, 5},
        {p.leaf2, kTreeWindLeaf2Ripple, kTreeWindLeaf2Tumble, kTreeWindLeaf2Twitch, 6, 7, 8},
    };
    for (const Leaf& leaf : leaves)
    {
        out[leaf.ripple].x = m_Phases[leaf.ripplePhase];
        out[leaf.ripple].y = at(leaf.group.ripple);
        out[leaf.ripple].z = leaf.group.rippleScalar;
        out[leaf.tumble] = Vector4f(m_Phases[leaf.tumblePhase], at(leaf.group.tumble1),
                                    at(leaf.group.tumble2), at(leaf.group.tumble3));
        const float speed = speeds[leaf.twitchPhase];
        out[leaf.twitch].x = at(leaf.group.twitch);
        // Inverse to the twitch speed: speed 2 and scalar 0.5 give 2.5. A speed near 0 or below
        // gives 0.
        out[leaf.twitch].y = speed < kSpeedEpsilon ? 0.0f : (1.0f / speed) * leaf.group.twitchScalar * 10.0f;
        out[leaf.twitch].z = m_Phases[leaf.twitchPhase];
    }
    out[kTreeWindFrondRipple] = Vector4f(m_Phases[9], at(p.frondRipple), p.frondScalar1, p.frondScalar2);
}

// ---- zones

dynamic_array<WindZone*>& GetWindZones()
{
    static dynamic_array<WindZone*> s_Zones(kMemRenderer);
    return s_Zones;
}

Vector3f SampleWindZones(const AABB& bounds, int32_t mode)
{
    Vector3f sum = Vector3f::zero;
    for (const WindZone* zone : GetWindZones())
    {
        if (zone->mode != mode || zone->transform == nullptr)
            continue;
        Vector3f direction;
        if (mode == kWindZoneDirectional)
            direction = NormalizeOrZero(zone->transform->TransformDirection(Vector3f(0, 0, 1)));
        else
        {
            const Vector3f position = zone->transform->GetPosition();
            // A box exactly one radius away from the zone's centre is already out of reach.
            if (PointToAABBDistanceSq(position, bounds) >= zone->radius * zone->radius)
                continue;
            // Aims at a point half the vertical extent above the centre: centre 5 and extent 4
            // give a height of 7.
            const Vector3f top(bounds.m_Center.x, bounds.m_Center.y + bounds.m_Extent.y * 0.5f,
                               bounds.m_Center.z);
            direction = NormalizeOrZero(top - position);
        }
        sum += direction * zone->windMain;
    }
    return sum;
}

// ---- the manager

void WindManager::Advance(TreeWindState& state, bool& changed, const Vector3f& wind, float t)
{
    // An unchanged state still takes the time, so its next real step doesn't cover the whole span
    // it sat out.
    if (!changed)
    {
        state.SetTime(double(t));
        return;
    }
    const float strength = Magnitude(wind);
    // In calm the old target direction stays and only the strength eases to 0, so calm itself
    // starts no new turn and nothing is divided by a tiny length.
    if (strength <= kWindEpsilon)
        state.SetWind(state.GetTargetDirection(), 0.0f);
    else
        state.SetWind(wind / strength, strength);
    state.Advance(true, double(t));
    // The flag is used up here; it has to be set again for the state to be stepped next time.
    changed = false;
}

void WindManager::Update(float t)
{
    // A second call at the same time reuses the directional sum.
    if (!m_HasGlobalWind || t != m_GlobalWindTime)
    {
        m_GlobalWind = SampleWindZones(AABB(), kWindZoneDirectional);
        m_GlobalWindTime = t;
        m_HasGlobalWind = true;
    }
    for (WindStateEntry& entry : m_States)
        Advance(*entry.state, entry.changed, m_GlobalWind, t);
    for (LocalTreeWind* local : m_LocalWinds)
        Advance(local->state, local->changed,
                m_GlobalWind + SampleWindZones(local->bounds, kWindZoneSpherical), t);
    m_LastUpdateTime = t;
}

// Builds the wind in pool memory and lists it. The result is null when the pool is missing or
// gives no memory; otherwise it has to go back through DestroyLocalWind, not delete.
LocalTreeWind* WindManager::CreateLocalWind(const AABB& bounds)
{
    void* memory = g_LocalWindPool != nullptr ? g_LocalWindPool->Allocate() : nullptr;
    if (memory == nullptr)
        return nullptr;
    LocalTreeWind* wind = new (memory) LocalTreeWind();
    wind->bounds = bounds;
    m_LocalWinds.push_back(wind);
    return wind;
}

void WindManager::DestroyLocalWind(LocalTreeWind* wind)
{
    for (LocalTreeWind*& listed : m_LocalWinds)
        if (listed == wind)
        {
            // Taken off the list before it is destroyed, so the list holds no dead wind. The erase
            // changes the list under the loop, hence the return; a pointer that isn't listed is
            // ignored.
            m_LocalWinds.erase(&listed);
            wind->~LocalTreeWind();
            g_LocalWindPool->Deallocate(wind);
            return;
        }
}

// The fixed seed makes the sequence of draws the same in each run; which state gets which draw
// depends on the order in which states advance.
RandomState& GetWindGustRandomState()
{
    static RandomState s_State = []
    {
        RandomState state;
        SeedRandomState(state, 0);
        return state;
    }();
    return s_State;
}

WindManager* GetWindManager()
{
    return g_WindManager;
}

void UpdateWindZones()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a manager or a clock the frame's wind step is skipped.
    if (g_WindManager != nullptr && time != nullptr)
        g_WindManager->Update(float(time->GetCurTime()));
}

// The index has to be 0 to 15; 15 gives the same ID as GetTreeWindAnimationPropertyID.
int32_t GetTreeWindPropertyID(int vector)
{
    return Properties().vectors[vector];
}

int32_t GetTreeWindAnimationPropertyID()
{
    return Properties().vectors[kTreeWindVectorCount];
}

int32_t GetWindEnabledPropertyID()
{
    return Properties().enabled;
}

// The sheet is made at start-up and released at shutdown; outside that span the result is null.
const ShaderPropertySheet* GetTreeWindOffProperties()
{
    return g_TreeWindOff;
}

const ShaderPropertySheet* GetBillboardWindOffProperties()
{
    return g_BillboardWindOff;
}
