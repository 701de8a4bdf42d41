#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"

class ShaderPropertySheet;
struct RandomState;
class Transform;

// Trees sway in the scene's wind. A tree with wind owns a TreeWindState: its
// wind parameters (filled by the tree's renderer) and the simulation that
// eases towards the wind it is given, adds random gusts, runs ten oscillators
// at speeds that follow the strength and packs the results into the tree
// shaders' fifteen wind vectors. Once a frame the wind manager samples the
// wind zones and advances every registered state. Main thread.

// A value per wind strength 0, 1/9, ..., 1.
struct WindStrengthCurve
{
    float values[10] = {};
};

// One leaf group's wind response.
struct TreeWindLeafGroup
{
    WindStrengthCurve ripple;
    WindStrengthCurve tumble1;
    WindStrengthCurve tumble2;
    WindStrengthCurve tumble3;
    WindStrengthCurve twitch;
    float twitchScalar = 0.0f;
    // Kept for the tree's own use; the simulation does not read them.
    float reserved[4] = {};
    float rippleScalar = 0.0f;
};

// The options a state reads.
enum TreeWindOption : int
{
    kTreeWindScaleAdherence2 = 3,
    kTreeWindScaleAdherence3 = 9,
    kTreeWindOptionCount = 16,
};

// What the tree's owner writes and the simulation only reads.
struct TreeWindParameters
{
    float strengthResponse = 0.0f;  // seconds
    float directionResponse = 0.0f; // seconds
    float anchorOffset = 0.0f;
    float anchorDistanceScale = 1.0f;
    WindStrengthCurve speedCurves[10]; // phase units per second
    float globalScalar1 = 0.0f;
    float globalScalar2 = 0.0f;
    WindStrengthCurve globalCurve;
    WindStrengthCurve adherence1;
    WindStrengthCurve branch1;
    WindStrengthCurve adherence2;
    WindStrengthCurve whip1;
    float turbulence1 = 0.0f;
    float twitch1 = 0.0f;
    float twitch2 = 0.0f;
    WindStrengthCurve branch2;
    WindStrengthCurve adherence3;
    WindStrengthCurve whip2;
    float turbulence2 = 0.0f;
    float twitch3 = 0.0f;
    float twitch4 = 0.0f;
    TreeWindLeafGroup leaf1;
    TreeWindLeafGroup leaf2;
    WindStrengthCurve frondRipple;
    float frondScalar1 = 0.0f;
    float frondScalar2 = 0.0f;
    float animationScale = 0.0f;
    float gustFrequency = 0.0f; // percent chance per advance
    float gustStrength1 = 0.0f;
    float gustStrength2 = 0.0f;
    float gustHold1 = 0.0f; // seconds
    float gustHold2 = 0.0f;
    float gustRiseScale = 1.0f;
    float gustFallScale = 1.0f;
    Vector3f branchAnchor;
    float anchorLengthScale = 1.0f;
    uint8_t options[kTreeWindOptionCount] = {};
};

// The tree shaders' wind vectors, in the order of their properties.
enum TreeWindVector : int
{
    kTreeWindVector = 0,
    kTreeWindGlobal,
    kTreeWindBranch,
    kTreeWindBranchTwitch,
    kTreeWindBranchWhip,
    kTreeWindBranchAnchor,
    kTreeWindBranchAdherences,
    kTreeWindTurbulences,
    kTreeWindLeaf1Ripple,
    kTreeWindLeaf1Tumble,
    kTreeWindLeaf1Twitch,
    kTreeWindLeaf2Ripple,
    kTreeWindLeaf2Tumble,
    kTreeWindLeaf2Twitch,
    kTreeWindFrondRipple,
    kTreeWindVectorCount
};

// One tree's wind: its parameters and the simulation over them. A flat
// record; an advance does a constant amount of work.
class TreeWindState
{
public:
    // A new wind to ease towards (a unit direction, or all 0, and a strength
    // 0 to 1); each part that differs from the current target restarts its
    // transition from the current value at the last time.
    void SetWind(const Vector3f& direction, float strength);
    // Steps the simulation to time t (seconds); disabled, it writes the
    // wind-off values and leaves the simulation as it is.
    void Advance(bool enabled, double t);
    // Only moves the last time.
    void SetTime(double t) { m_LastTime = t; }

    TreeWindParameters parameters;
    bool gustingEnabled = false;

    const Vector4f& GetShaderValue(int vector) const { return m_ShaderValues[vector]; }
    const Vector4f* GetShaderValues() const { return m_ShaderValues; }
    const Vector2f& GetAnimationOffset() const { return m_AnimationOffset; }
    float GetCurrentStrength() const { return m_CurrentStrength; }
    const Vector3f& GetCurrentDirection() const { return m_CurrentDirection; }
    const Vector3f& GetTargetDirection() const { return m_TargetDirection; }
    float GetTargetStrength() const { return m_TargetStrength; }
    float GetCurrentGust() const { return m_CurrentGust; }
    double GetLastTime() const { return m_LastTime; }
    float GetPhase(int oscillator) const { return m_Phases[oscillator]; }
    double GetGustTarget() const { return m_GustTarget; }
    double GetGustRiseEnd() const { return m_GustRiseEnd; }
    double GetGustHoldEnd() const { return m_GustHoldEnd; }
    double GetGustEnd() const { return m_GustEnd; }

private:
    void UpdateGust(double t, double dt);
    Vector3f ComputeBranchAnchor() const;
    void WriteWindOffValues();

    float m_CurrentStrength = 0.0f;
    Vector3f m_CurrentDirection{1, 0, 0};
    double m_LastTime = -1.0;
    float m_CurrentGust = 0.0f;
    double m_GustTarget = 0.0;
    double m_GustRiseEnd = 0.0;
    double m_GustEnd = 0.0;
    double m_GustStart = 0.0;
    double m_GustStartValue = 0.0;
    double m_GustHoldEnd = 0.0;
    float m_TargetStrength = 0.0f;
    double m_StrengthStart = 0.0;
    double m_StrengthEnd = 0.0;
    float m_StrengthAtStart = 0.0f;
    Vector3f m_TargetDirection{1, 0, 0};
    Vector3f m_MiddleDirection{1, 0, 0};
    double m_DirectionStart = 0.0;
    double m_DirectionEnd = 0.0;
    Vector3f m_DirectionAtStart{1, 0, 0};
    Vector2f m_AnimationOffset;
    float m_Increments[10] = {};
    float m_Phases[10] = {};
    Vector4f m_ShaderValues[kTreeWindVectorCount] = {};
};

// A tree with a wind of its own (spherical zones reach it by its bounds).
struct LocalTreeWind
{
    AABB bounds;
    TreeWindState state;
    bool changed = false;
};

// A registered state and whether its owner changed it this frame.
struct WindStateEntry
{
    TreeWindState* state = nullptr;
    bool changed = false;
};

// The wind of the registered states and local winds, advanced once a frame.
class WindManager
{
public:
    // Samples the zones at time t and advances every changed state; the
    // others only take the time.
    void Update(float t);

    dynamic_array<WindStateEntry>& GetStates() { return m_States; }
    dynamic_array<LocalTreeWind*>& GetLocalWinds() { return m_LocalWinds; }
    // A local wind from the pool, listed; and back again.
    LocalTreeWind* CreateLocalWind(const AABB& bounds);
    void DestroyLocalWind(LocalTreeWind* wind);
    float GetLastUpdateTime() const { return m_LastUpdateTime; }

private:
    void Advance(TreeWindState& state, bool& changed, const Vector3f& wind, float t);

    dynamic_array<WindStateEntry> m_States;
    dynamic_array<LocalTreeWind*> m_LocalWinds;
    Vector3f m_GlobalWind;
    float m_GlobalWindTime = -1.0f;
    bool m_HasGlobalWind = false;
    float m_LastUpdateTime = 0.0f;
};

// The one manager (made at start-up, dropped at shutdown); null outside.
WindManager* GetWindManager();
// The frame's wind step: the manager at the time manager's current time.
void UpdateWindZones();
// The generator every tree's gusts draw from (xorshift-128, seeded from 0 on
// first use).
RandomState& GetWindGustRandomState();

// A wind zone as the sampling reads it: directional zones blow along their
// forward axis everywhere, spherical ones outward from their centre within
// their radius; no falloff.
enum WindZoneMode : int32_t
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};
struct WindZone
{
    Transform* transform = nullptr;
    int32_t mode = kWindZoneDirectional;
    float radius = 20.0f;
    float windMain = 1.0f;
    // Read by the particles' external forces only.
    float pulseMagnitude = 0.0f;
    float pulseFrequency = 0.0f;
};
// The process-wide zone list (the zone component adds and removes itself).
dynamic_array<WindZone*>& GetWindZones();
// The sum of direction * strength over the listed zones of the mode; the
// bounds place spherical zones' reach and direction.
Vector3f SampleWindZones(const AABB& bounds, int32_t mode);

// The property IDs of the sixteen tree wind vectors, then "_WindEnabled".
int32_t GetTreeWindPropertyID(int vector);
int32_t GetTreeWindAnimationPropertyID();
int32_t GetWindEnabledPropertyID();
// All-zero property blocks for trees and billboards drawn without wind.
const ShaderPropertySheet* GetTreeWindOffProperties();
const ShaderPropertySheet* GetBillboardWindOffProperties();
