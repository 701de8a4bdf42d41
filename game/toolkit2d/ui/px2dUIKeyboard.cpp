/*
 * Backs the on-screen keyboard service with a default that opens nothing, and registers both
 * keyboard classes with the runtime. Callers reach the service through one class-wide pointer,
 * which is filled on first use unless something was installed before.
 */
#include "game/toolkit2d/ui/px2dUIKeyboard.h"

namespace game
{

namespace
{
pravik::FieldInfo kServiceFields[] = {
    PRAVIK_STATIC_FIELD(px2dUIKeyboardService, s_Current, pravik::kFieldPrivate),
};
pravik::MethodInfo kKeyboardMethods[] = {
    PRAVIK_METHOD(px2dUIKeyboard, get_text, kVirtualMethod),
    PRAVIK_METHOD(px2dUIKeyboard, get_done, kVirtualMethod),
    PRAVIK_METHOD(px2dUIKeyboard, get_active, kVirtualMethod),
    PRAVIK_METHOD(px2dUIKeyboard, set_active, kVirtualMethod),
};
pravik::MethodInfo kServiceMethods[] = {
    PRAVIK_METHOD(px2dUIKeyboardService, Open, kVirtualMethod),
    PRAVIK_METHOD(px2dUIKeyboardService, SetHideInput, kVirtualMethod),
    PRAVIK_METHOD(px2dUIKeyboardService, Current, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dUIKeyboard,
                    {.image = kGameImage, .name = "px2dUIKeyboard", .methods = kKeyboardMethods});
PRAVIK_DEFINE_CLASS(px2dUIKeyboardService, {.image = kGameImage,
                                            .name = "px2dUIKeyboardService",
                                            .fields = kServiceFields,
                                            .methods = kServiceMethods});

px2dUIKeyboardService* px2dUIKeyboardService::s_Current = nullptr;

// The null result is a normal answer, so a caller has to test it before asking a keyboard for its
// text or state.
px2dUIKeyboard* px2dUIKeyboardService::Open(System::String*, int32_t, bool, bool, bool, bool)
{
    return nullptr;
}

px2dUIKeyboardService* px2dUIKeyboardService::Current()
{
    // Installing null therefore brings a fresh default back on the next call.
    if (s_Current == nullptr)
        s_Current = pravik::New<px2dUIKeyboardService>();
    return s_Current;
}

} // namespace game
