#pragma once
// TavroEngine.Screen and TavroEngine.Resolution: the display's size, density,
// full-screen state and orientation, its supported modes, resolution
// requests (applied at the end of the frame) and the sleep time-out.
#include <cstdint>

#include "platform/pravik/Array.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{

// 12 bytes, as the engine copies its display modes.
struct Resolution
{
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RefreshRate; // hertz

    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
    System::String* ToString() const;
};
PRAVIK_VALUE_TYPE(Resolution);
static_assert(sizeof(Resolution) == 12);

enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};
PRAVIK_ENUM(ScreenOrientation);

class Screen final : public pravik::Object
{
    PRAVIK_OBJECT(Screen, pravik::Object)
public:
    static pravik::Array<Resolution>* get_resolutions();
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate);
    // No preferred refresh rate (0).
    static void SetResolution(int32_t width, int32_t height, bool fullscreen);
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static bool get_fullScreen();
    static ScreenOrientation get_orientation();
    // Seconds; -1 never sleeps.
    static void set_sleepTimeout(int32_t value);
};

} // namespace TavroEngine
