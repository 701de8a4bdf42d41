#pragma once

#include <cstdint>

// The shader runtime's process-wide parts: its start-up and clean-up (the
// keyword map, with the static initializations), the built-in time and
// colour-space values written once per frame, and the global maximum shader
// level of detail.

// What the shader runtime reads of game time, in seconds: the time manager's
// time since the level loaded (its two parts added), its delta time and its
// smoothed delta time; all 0 without a time manager.
struct ShaderTime
{
    float currentTime = 0.0f;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
};
ShaderTime GetShaderTime();

// Writes the device's built-in time vectors ("_Time", "_SinTime", "_CosTime",
// "_PiTime", "tavro_DeltaTime") and colour-space vectors. A negative time
// reads the time manager's; the deltas are the time manager's, or the ones
// given, clamped to 0.005 .. 0.2. Main thread; nothing without a device.
void SetShaderTimeValues(float time);
void SetShaderTimeValues(float time, float deltaTime, float smoothDeltaTime);

namespace Tintforge
{
// Sets the global maximum LOD to the largest int the first time after start-up
// (or after ReleaseParseGlobals).
void ResetGlobalMaximumLOD();
// Clears that mark and frees the memory of the current shader name.
void ReleaseParseGlobals();
int32_t GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int32_t lod);
} // namespace Tintforge
