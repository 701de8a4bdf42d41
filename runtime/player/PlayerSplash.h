#pragma once

class Texture;

// The engine's own splash screen over the first seconds of the process,
// when the player settings ask for it: every display cleared to a dark colour
// and the logo (a cube image above a text image) in its centre, fading out
// from 3.8 s to 4.5 s. Drawn once per display from the loop's overlay step,
// after the GUI. Main thread only.

constexpr double kSplashDuration = 4.5;
constexpr double kSplashFadeStart = 3.8;

// Where the two images go, in screen pixels with y growing upwards; a
// negative height draws downwards from y.
struct SplashLayout
{
    int logoSize = 0; // 512 or 256
    float cubeRect[4] = {};
    float textRect[4] = {};
    float alpha = 1.0f;
};
SplashLayout ComputeSplashLayout(float screenWidth, float screenHeight, double elapsed);

// What drawing the images asks of the rendering above the player: a
// pixel-space orthographic matrix for the whole screen, and a texture drawn
// as a GUI texture into a rectangle with a colour.
struct SplashDrawServices
{
    void (*loadPixelMatrix)(float width, float height) = nullptr;
    void (*drawGUITexture)(Texture* texture, const float rect[4], const float color[4]) = nullptr;
};
void SetSplashDrawServices(const SplashDrawServices& services);

// The loop's splash step (the player-loop service the shell installs).
void DrawPlayerSplash();
// The clock the splash reads (the monotonic clock unless replaced, for
// tests), and when the splash started on it (0 at process start).
void SetSplashClock(double (*now)());
void SetSplashStartTime(double time);
