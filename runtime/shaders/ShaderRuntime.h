#pragma once

#include <cstdint>

// The shader runtime's process-wide parts: its start-up and clean-up (the
// keyword map, with the static initializations), the built-in time and
// colour-space values written once per frame, and the global maximum shader
// level of detail.

// What the shader runtime reads of game time. The player installs it (the time
// manager lives above this library); without one, time and both deltas read 0.
struct ShaderTimeSource
{
    // Seconds: the current time (its two parts added), the delta time and the
    // smoothed delta time.
    float (*currentTime)() = nullptr;
    float (*deltaTime)() = nullptr;
    float (*smoothDeltaTime)() = nullptr;
};
void SetShaderTimeSource(const ShaderTimeSource& source);
const ShaderTimeSource& GetShaderTimeSource();

// Writes the device's built-in time vectors ("_Time", "_SinTime", "_CosTime",
// "_PiTime", "tavro_DeltaTime") and colour-space vectors. A negative time
// reads the installed time source; deltas are clamped to 0.005 .. 0.2. Main
// thread; nothing without a device.
void SetShaderTimeValues(float time);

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
