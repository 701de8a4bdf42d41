#pragma once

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

// The loop's splash step, from its overlay step of every display: the images
// go through the default GUI material over a pixel matrix of the whole
// screen with y growing upwards.
void DrawPlayerSplash();
