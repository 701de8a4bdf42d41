/*
 * Exposes the display to managed code by forwarding static calls to engine bindings, and describes
 * the types involved to the runtime. A call on Screen goes through the matching binding in the
 * anonymous namespace, and its result comes back unchanged, so nothing about the display is stored
 * here. The metadata tables list the fields, methods and enum names, and the definition macros
 * attach them to their types. Resolution is the exception to the forwarding: it formats its own
 * three numbers as text.
 */
#include "managed/engine/rendering/Screen.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Boxing.h"

namespace TavroEngine
{

namespace
{
// Each binding states one call twice: the template argument gives its C++ shape and the text gives
// the engine method's full name with its parameter types. Change both together.
Binding<pravik::Array<Resolution>*()> s_Resolutions("TavroEngine.Screen::get_resolutions()");
// Only the four-argument form is bound; the three-argument overload reaches the engine through it.
Binding<void(int32_t, int32_t, bool, int32_t)> s_SetResolution(
    "TavroEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)");
Binding<int32_t()> s_Width("TavroEngine.Screen::get_width()");
Binding<int32_t()> s_Height("TavroEngine.Screen::get_height()");
Binding<float()> s_Dpi("TavroEngine.Screen::get_dpi()");
Binding<bool()> s_FullScreen("TavroEngine.Screen::get_fullScreen()");
Binding<ScreenOrientation()> s_Orientation("TavroEngine.Screen::get_orientation()");
Binding<void(int32_t)> s_SetSleepTimeout("TavroEngine.Screen::set_sleepTimeout(System.Int32)");

// For the getters of a Resolution value, which need an instance and so can't take the static
// accessor flags used for Screen below.
constexpr uint16_t kInstanceAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;

pravik::FieldInfo kResolutionFields[] = {
    PRAVIK_FIELD(Resolution, m_Width, pravik::kFieldPrivate),
    PRAVIK_FIELD(Resolution, m_Height, pravik::kFieldPrivate),
    PRAVIK_FIELD(Resolution, m_RefreshRate, pravik::kFieldPrivate),
};
pravik::MethodInfo kResolutionMethods[] = {
    PRAVIK_METHOD(Resolution, get_width, kInstanceAccessor),
    PRAVIK_METHOD(Resolution, get_height, kInstanceAccessor),
    PRAVIK_METHOD(Resolution, get_refreshRate, kInstanceAccessor),
    PRAVIK_METHOD(Resolution, ToString, kOverrideMethod),
};
// Names and numbers repeat the ScreenOrientation enum in the header, so a value added there needs
// an entry here too.
const pravik::EnumValue kScreenOrientationNames[] = {
    {"Unknown", 0},       {"Portrait", 1},       {"PortraitUpsideDown", 2},
    {"LandscapeLeft", 3}, {"LandscapeRight", 4}, {"AutoRotation", 5},
};
// SetResolution is overloaded, so its address alone is ambiguous; each cast picks the overload to
// register under the shared name.
pravik::MethodInfo kScreenMethods[] = {
    PRAVIK_METHOD(Screen, get_resolutions, kStaticAccessor),
    PRAVIK_METHOD_AS("SetResolution",
                     static_cast<void (*)(int32_t, int32_t, bool, int32_t)>(&Screen::SetResolution),
                     kStaticMethod),
    PRAVIK_METHOD_AS("SetResolution", static_cast<void (*)(int32_t, int32_t, bool)>(&Screen::SetResolution),
                     kStaticMethod),
    PRAVIK_METHOD(Screen, get_width, kStaticAccessor),
    PRAVIK_METHOD(Screen, get_height, kStaticAccessor),
    PRAVIK_METHOD(Screen, get_dpi, kStaticAccessor),
    PRAVIK_METHOD(Screen, get_fullScreen, kStaticAccessor),
    PRAVIK_METHOD(Screen, get_orientation, kStaticAccessor),
    PRAVIK_METHOD(Screen, set_sleepTimeout, kStaticAccessor),
};
} // namespace

// Sequential layout keeps the fields in declaration order, as an array of these values is shared
// with the engine.
PRAVIK_DEFINE_VALUE_TYPE(Resolution, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "Resolution",
                                      .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                      .fields = kResolutionFields,
                                      .methods = kResolutionMethods});
PRAVIK_DEFINE_ENUM(ScreenOrientation, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "ScreenOrientation",
                                       .enumBase = &pravik::ClassOf<int32_t>,
                                       .enumValues = kScreenOrientationNames});
PRAVIK_DEFINE_CLASS(Screen, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "Screen",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .methods = kScreenMethods});

// Gives for example "1920 x 1080 @ 60Hz" for 1920, 1080 and 60. The numbers are boxed because
// Format takes an array of objects, and each slot's index must match its placeholder.
System::String* Resolution::ToString() const
{
    auto* args = pravik::Array<pravik::Object*>::New(3);
    args->Data()[0] = pravik::Box(m_Width);
    args->Data()[1] = pravik::Box(m_Height);
    args->Data()[2] = pravik::Box(m_RefreshRate);
    return System::String::Format(System::String::New("{0} x {1} @ {2}Hz"), args);
}

pravik::Array<Resolution>* Screen::get_resolutions()
{
    return s_Resolutions();
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
{
    s_SetResolution(width, height, fullscreen, preferredRefreshRate);
}

// Passes 0 as the refresh rate, so (1280, 720, true) becomes (1280, 720, true, 0).
void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen)
{
    SetResolution(width, height, fullscreen, 0);
}

int32_t Screen::get_width()
{
    return s_Width();
}

int32_t Screen::get_height()
{
    return s_Height();
}

float Screen::get_dpi()
{
    return s_Dpi();
}

bool Screen::get_fullScreen()
{
    return s_FullScreen();
}

ScreenOrientation Screen::get_orientation()
{
    return s_Orientation();
}

void Screen::set_sleepTimeout(int32_t value)
{
    s_SetSleepTimeout(value);
}

} // namespace TavroEngine
