/*
 * Selects, for each camera, a bit mask of the detail levels every group shows and a fade value
 * between two of them. ComputeCameraLODs finds the camera's stored state, turns the view into a
 * distance measure and lets SelectGroup update each group's mask and fade in place. The previous
 * mask is therefore an input: animated cross-fades have no other memory of where they stand.
 * States are owned by the manager and live until the camera is removed, they go stale or the
 * manager is destroyed.
 */
#include "runtime/graphics/camera/LODGroupManager.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/graphics/camera/Camera.h"

namespace
{
constexpr double kRecomputeInterval = 0.001;
LODGroupManager* g_Manager = nullptr;

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// Compares bits because these settings are markers, not widths. Their sign bit is set, so they
// also fail the positive-width test in SelectGroup.
bool IsAnimatedCrossFade(float setting)
{
    uint32_t bits = FloatBits(setting);
    return bits == 0x80000001u || bits == 0x80000003u;
}

// Negative zero compares equal to 0.0f, so only its bits tell a distance fade from a level with no
// fade.
bool IsDistanceFade(float setting)
{
    return FloatBits(setting) == 0x80000000u;
}

// The manager lives from engine start-up to shutdown.
const StaticInitAndCleanupRegistration g_ManagerLifetime([](void*) { CreateLODGroupManager(); },
                                                         [](void*) { DestroyLODGroupManager(); });
} // namespace

// Group 0 must exist from the start: ComputeCameraLODs writes entry 0 without checking the count,
// and its loop begins at 1.
LODGroupManager::LODGroupManager()
{
    m_Groups.resize_initialized(1, LODGroupRecord());
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODState* state : m_CameraStates)
        TavroDelete(state, kMemRenderer);
}

// Matches by address, so a camera must be removed before its memory is reused, or a new camera
// there would inherit old fades. The array holds pointers, so a returned reference survives the
// array growing.
CameraLODState& LODGroupManager::FindOrCreateState(const Camera& camera)
{
    for (CameraLODState* state : m_CameraStates)
        if (state->camera == &camera)
            return *state;
    CameraLODState* state = TavroNew<CameraLODState>(kMemRenderer);
    state->camera = &camera;
    // A negative time marks a state that has never been computed.
    state->time = -1.0;
    m_CameraStates.push_back(state);
    return *state;
}

LODResultEntry LODGroupManager::ComputeCameraLODs(const Camera& camera, double now, float fadeStep)
{
    CameraLODState& state = FindOrCreateState(camera);
    const uint64_t groupCount = m_Groups.size();
    if (state.masks.size() != groupCount)
    {
        state.masks.resize_initialized(groupCount, 0);
        state.fades.resize_initialized(groupCount, 0.0f);
    }
    // Further calls within the interval return the stored selection, so several passes over one
    // camera in a frame advance its fades only once.
    if (state.time < 0.0 || now - state.time > kRecomputeInterval)
    {
        state.time = now;
        const bool ortho = camera.GetOrthographic();
        float size = ortho ? camera.GetOrthographicSize()
                           : std::tan(camera.GetFieldOfView() * 0.5f * float(M_PI) / 180.0f);
        // A larger bias shrinks the measure and keeps finer levels longer. With a 60 degree field
        // of view and bias 1 the factor is about 1.155, so a group 10 units away measures 11.55;
        // bias 2 halves that.
        float factor = 2.0f * size / m_LODBias;
        // Converts frame time into a share of the fade: 0.1 s over a duration of 0.5 s moves it by
        // 0.2.
        float step = fadeStep / m_FadeDuration;
        Vector3f position = camera.GetCameraPosition();
        state.masks[0] = 0;
        state.fades[0] = 0.0f;
        for (uint64_t g = 1; g < groupCount; ++g)
        {
            const LODGroupRecord& group = m_Groups[g];
            float value = ortho ? factor : factor * Magnitude(position - group.referencePoint);
            SelectGroup(group, value, step, state.masks[g], state.fades[g]);
        }
    }
    // The result points into the camera's state, so it must not be used after that state is
    // dropped or its arrays are resized.
    return LODResultEntry{state.masks.data(), state.fades.data(), int32_t(groupCount)};
}

// Mask and fade carry the last selection in and the new one out. When two levels show, fade is the
// share of the finer one, the lower bit, whichever way the change runs.
void LODGroupManager::SelectGroup(const LODGroupRecord& group, float value, float step, uint8_t& mask,
                                  float& fade) const
{
    const uint32_t current = mask;
    if (group.forcedLODMask != 0)
    {
        mask = uint8_t(group.forcedLODMask);
        fade = 0.0f;
        return;
    }
    const int count =
        group.lodCount < LODGroupRecord::kMaxLODLevels ? group.lodCount : LODGroupRecord::kMaxLODLevels;
    if (m_MaximumLODLevel >= count || value >= group.cullDistance || count <= 0)
    {
        uint32_t m = 0;
        float f = 0.0f;
        if (count > 0 && IsAnimatedCrossFade(group.lodFades[count - 1]) && step > 0.0f)
        {
            // The bit just past the last level stands for "culled", so the last level can fade
            // towards nothing. With two levels the mask goes 2, then 6 while fade falls from 1,
            // then 4, and on the next pass 0.
            uint32_t culled = 1u << count;
            if (current == (culled >> 1))
            {
                m = culled | (culled >> 1);
                f = 1.0f;
            }
            else if (current == (culled | (culled >> 1)))
            {
                f = fade - step;
                m = f > 0.0f ? current : culled;
                if (f <= 0.0f)
                    f = 0.0f;
            }
        }
        mask = uint8_t(m);
        fade = f;
        return;
    }
    int level = m_MaximumLODLevel;
    uint32_t bit = m_MaximumLODLevel >= 8 ? 128u : (1u << m_MaximumLODLevel);
    // Each threshold is an exclusive upper bound, and the search starts at the finest level
    // allowed. With thresholds 10, 20 and 40, a value of 20 gives level 2 and bit 4.
    while (level < count && value >= group.lodDistances[level])
    {
        ++level;
        bit <<= 1;
    }
    // Reached when the value is past the last threshold but still below the cull distance; nothing
    // is shown.
    if (level >= count)
    {
        mask = 0;
        fade = 0.0f;
        return;
    }
    const float distance = group.lodDistances[level];
    const float setting = group.lodFades[level];
    uint32_t m = bit;
    float f = 0.0f;
    if (IsAnimatedCrossFade(setting))
    {
        if (step > 0.0f)
        {
            // Only the pattern with bit 1 set starts a fade when coming from the finer level; with
            // the other, this level appears at once.
            const bool fromPrevious = (FloatBits(setting) & 2u) != 0;
            if (fromPrevious && current == (bit >> 1))
            {
                m = bit | (bit >> 1);
                f = 1.0f;
            }
            else if (current == (bit | (bit >> 1)))
            {
                m = current;
                f = fade - step;
                if (f <= 0.0f)
                {
                    m = bit;
                    f = 0.0f;
                }
            }
            else if (current == (bit << 1))
            {
                // Coming back from the coarser level, the finer share starts at 0 and rises. A
                // fade reversed halfway also lands in the rising branch and goes on from its
                // current value, without a jump.
                m = bit | (bit << 1);
                f = 0.0f;
            }
            else if (current == (bit | (bit << 1)))
            {
                m = current;
                f = fade + step;
                if (f >= 1.0f)
                {
                    m = bit;
                    f = 0.0f;
                }
            }
        }
    }
    else if (IsDistanceFade(setting))
    {
        // The mask keeps a single level and fade tells how far through its range the value lies:
        // between 10 and 20, a value of 15 gives 0.5.
        float previous = level > 0 ? group.lodDistances[level - 1] : group.startDistance;
        f = (value - previous) / (distance - previous);
    }
    else if (setting > 0.0f && setting > distance - value)
    {
        // Inside the last stretch before the threshold the next level joins in. With threshold 20
        // and width 4, a value of 18 gives 0.5, and the finer share reaches 0 at 20.
        m = bit | (bit << 1);
        f = (distance - value) / setting;
    }
    mask = uint8_t(m);
    fade = f;
}

void LODGroupManager::DropStaleCameraStates(double now)
{
    for (uint64_t i = 0; i < m_CameraStates.size();)
    {
        if (now - m_CameraStates[i]->time > double(m_FadeDuration))
        {
            TavroDelete(m_CameraStates[i], kMemRenderer);
            // The last state fills the gap, and the index stays put so that the moved state is
            // tested as well.
            m_CameraStates[i] = m_CameraStates[m_CameraStates.size() - 1];
            m_CameraStates.pop_back();
        }
        else
            ++i;
    }
}

// FindOrCreateState keeps at most one state per camera, so the search can stop at the first match.
void LODGroupManager::RemoveCamera(const Camera& camera)
{
    for (uint64_t i = 0; i < m_CameraStates.size(); ++i)
    {
        if (m_CameraStates[i]->camera == &camera)
        {
            TavroDelete(m_CameraStates[i], kMemRenderer);
            m_CameraStates[i] = m_CameraStates[m_CameraStates.size() - 1];
            m_CameraStates.pop_back();
            return;
        }
    }
}

LODGroupManager* GetLODGroupManager()
{
    return g_Manager;
}

// A repeated call keeps the existing manager and its camera states.
void CreateLODGroupManager()
{
    if (g_Manager == nullptr)
        g_Manager = TavroNew<LODGroupManager>(kMemRenderer);
}

void DestroyLODGroupManager()
{
    TavroDelete(g_Manager, kMemRenderer);
    g_Manager = nullptr;
}

void RemoveCameraFromLODGroupManagers(const Camera& camera)
{
    if (g_Manager != nullptr)
        g_Manager->RemoveCamera(camera);
}
