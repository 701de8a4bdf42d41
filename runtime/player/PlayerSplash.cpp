/*
 * Draws the start-up splash: a cube image and a text image around the screen centre over a plain
 * colour, both fading out together. DrawPlayerSplash returns before drawing when the settings turn
 * the splash off, its time is up or something it needs is missing. ComputeSplashLayout derives
 * rectangles and opacity from the screen size and elapsed time alone, so it needs neither device
 * nor clock.
 */
#include "runtime/player/PlayerSplash.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/effects/GUITextureDrawing.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/shaders/RenderTargetHelpers.h"

namespace
{
// The logo sizes, largest first: a size fits when 2.3 times it fits the
// smaller screen side.
const int kLogoSizes[] = {512, 256};
const float kSplashClearColor[4] = {0.13333334f, 0.17254902f, 0.21568628f, 1.0f};
const char* const kCubeTexture = "TavroSplash-cube.png";
const char* const kTextTexture = "TavroSplash-text.png";
const char* const kBackTexture = "TavroSplashBack.png";

// When the splash started on the monotonic clock: at process start.
double g_StartTime = 0.0;

// Null when the built-in resources lack it: a build without the splash
// images shows no splash, and says nothing about it every frame.
Texture* LoadSplashTexture(const char* name)
{
    const int32_t id = GetBuiltinResourceManager().GetResourceInstanceID(Texture2D::GetClassIDStatic(), name);
    Object* object = id != 0 ? InstanceIDToObject(id) : nullptr;
    // The static_cast checks nothing itself, so the class is tested first; an object of another
    // class counts as missing.
    return object != nullptr && IsDerivedFrom(object->GetClassID(), Texture2D::GetClassIDStatic())
               ? static_cast<Texture*>(object)
               : nullptr;
}
void DrawSplashImage(Texture* texture, const float rect[4], const ColorRGBAf& color)
{
    DrawGUITextureFull(Rectf(rect[0], rect[1], rect[2], rect[3]), texture, ColorRGBA(color), nullptr);
}
} // namespace

SplashLayout ComputeSplashLayout(float width, float height, double elapsed)
{
    SplashLayout layout;
    const float cx = width * 0.5f, cy = height * 0.5f;
    const float smaller = std::min(width, height);
    // The smaller size is the fallback when none fits. A smaller side of 1200 takes 512 (1177.6
    // needed), 1080 takes 256 (588.8 needed), and 500 fits neither and keeps 256.
    layout.logoSize = kLogoSizes[1];
    for (int size : kLogoSizes)
    {
        if (float(size) * 2.3f <= smaller)
        {
            layout.logoSize = size;
            break;
        }
    }
    const int o = layout.logoSize;
    layout.cubeRect[0] = cx - float(o / 2);
    // The negative height makes the rectangle run from its high y edge downwards. For a size of
    // 512 it starts at cy + 256 + 56 = cy + 312 and ends at cy - 200, which shifts the cube off
    // centre to make room for the text.
    layout.cubeRect[1] = cy + float(o / 2 + o / 9);
    layout.cubeRect[2] = float(o);
    layout.cubeRect[3] = -float(o);
    // The text is 1.2 times as wide as the logo. A size of 512 gives a width of 614 and a height
    // of 130, so its rectangle runs from cy + 65 - 170 = cy - 105 to cy - 235.
    const int f = int(std::floor(float(o) * 1.2f));
    const int t = int(std::floor(float(f) * 0.213f));
    layout.textRect[0] = cx - float(f / 2);
    layout.textRect[1] = cy + float(t / 2 - o / 3);
    layout.textRect[2] = float(f);
    layout.textRect[3] = -float(t);
    // The clamp holds d at 0 before the fade starts and at 1 after it ends. The cubic below starts
    // and ends with zero slope, so the fade sets in and stops gently: d = 0.25 gives an alpha of
    // about 0.84, d = 0.5 gives 0.5.
    const float d = std::clamp(float((elapsed - kSplashFadeStart) / 0.70000005), 0.0f, 1.0f);
    layout.alpha = 1.0f - (3.0f * d * d - 2.0f * d * d * d);
    return layout;
}

void DrawPlayerSplash()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || !settings->m_ShowTavroSplashScreen)
        return;
    const double elapsed = GetMonotonicTimeSeconds() - g_StartTime;
    if (elapsed >= kSplashDuration)
        return;
    // Moving the start back by the full duration makes later calls return at the time check above,
    // even if the stereo module is gone by then.
    if (GetStereoDisplayModule() != nullptr)
    {
        // A stereo display shows its own splash: this one ends at once.
        g_StartTime = GetMonotonicTimeSeconds() - kSplashDuration;
        return;
    }
    Texture* cube = LoadSplashTexture(kCubeTexture);
    Texture* text = LoadSplashTexture(kTextTexture);
    Texture* back = LoadSplashTexture(kBackTexture);
    ScreenManager* screen = GetScreenManager();
    // Tested before the device is touched, so a missing image or screen manager leaves no frame
    // begun.
    if (cube == nullptr || text == nullptr || back == nullptr || screen == nullptr || !GfxDeviceExists())
        return;

    GfxDevice& device = GetGfxDevice();
    // The caller may already have a frame open; only a frame begun here is ended here.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsReadyToRender())
    {
        device.HandleInvalidState();
        return;
    }
    device.Clear(kGfxClearAll, kSplashClearColor, 1.0f, 0);
    const float width = float(screen->GetWidth()), height = float(screen->GetHeight());
    // From here one unit is one screen pixel, which the layout's rectangles rely on.
    LoadPixelMatrix(device, Rectf(0.0f, 0.0f, width, height), true);
    const SplashLayout layout = ComputeSplashLayout(width, height, elapsed);
    DrawSplashImage(cube, layout.cubeRect, ColorRGBAf(0.5f, 0.5f, 0.5f, layout.alpha));
    // Drawn after the cube because the rectangles overlap: at size 512 they share the band from cy
    // - 200 to cy - 105.
    DrawSplashImage(text, layout.textRect, ColorRGBAf(1.0f, 1.0f, 1.0f, layout.alpha));
    if (beganFrame)
        device.EndFrame();
    uint32_t endedFrame = AdvanceDynamicVBOFrame();
    // The device gets only the low 16 bits of the frame number, so 65537 arrives as 1.
    device.DynamicVBOFrameEnd(uint16_t(endedFrame));
}
