#pragma once

#include <cstdint>

// What a camera reads of the player above it: the screen and display sizes,
// the player's rendering path, the frame time and the quality level's shadow
// distance. The player installs it at start-up; tests script it. A null
// entry answers as a player without that part: a 0x0 screen, no extra
// displays, forward rendering, no frame time, shadow distance 0, no shadows,
// no anti-aliasing, billboards facing the view plane.
struct CameraEnvironment
{
    void (*screenSize)(int32_t& width, int32_t& height) = nullptr;
    // The rendering size of a display; false for a display the list lacks.
    bool (*displaySize)(int32_t display, int32_t& width, int32_t& height) = nullptr;
    int32_t (*playerRenderingPath)() = nullptr;
    float (*inverseFrameDeltaTime)() = nullptr;
    float (*shadowDistance)() = nullptr;
    // The quality level's shadows setting (0: none) and shadow projection
    // (0 close fit, 1 stable fit); null answers 0 for both.
    int32_t (*qualityShadows)() = nullptr;
    int32_t (*shadowProjection)() = nullptr;
    // Seconds since start-up, for level-of-detail fades; null answers 0.
    double (*time)() = nullptr;
    // The quality level's anti-aliasing sample count (0, 2, 4 or 8).
    int32_t (*qualityAntiAliasing)() = nullptr;
    // The quality level's "billboardsFaceCameraPosition".
    bool (*billboardsFaceCameraPosition)() = nullptr;
};

const CameraEnvironment& GetCameraEnvironment();
void SetCameraEnvironment(const CameraEnvironment& environment);
