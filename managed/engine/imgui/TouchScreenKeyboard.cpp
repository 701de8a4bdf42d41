/*
 * Opens the on-screen keyboard for scripts and forwards the operations on it to the engine through
 * named bindings. The shorter Open overloads end in the seven-argument one, which creates the
 * object; its constructor packs the options into a struct and calls the engine to set up the
 * keyboard. From then on the accessors pass the object to the engine and return what it answers,
 * until Destroy or the finaliser releases the record. The support query stands apart: it needs no
 * object, only the platform code. The tables and macros register the class, its options struct and
 * its enum.
 */
#include "managed/engine/imgui/TouchScreenKeyboard.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
using Arguments = TouchScreenKeyboard_InternalConstructorHelperArguments;

// The string names the managed method with its parameter list, whereas the C++ signature adds the
// object as an explicit first argument. Both must describe the same method, since the compiler
// cannot check the string against the types.
Binding<void(TouchScreenKeyboard*, Arguments&, System::String*, System::String*)>
    s_TouchScreenKeyboardConstruct(
        "TavroEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(TavroEngine."
        "TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)");
Binding<void(TouchScreenKeyboard*)>
    s_TouchScreenKeyboardDestroy("TavroEngine.TouchScreenKeyboard::Destroy()");
Binding<System::String*(TouchScreenKeyboard*)>
    s_TouchScreenKeyboardGetText("TavroEngine.TouchScreenKeyboard::get_text()");
Binding<void(TouchScreenKeyboard*, System::String*)>
    s_SetText("TavroEngine.TouchScreenKeyboard::set_text(System.String)");
// No object in the signature, since the managed method is static: the setting is not tied to one
// keyboard.
Binding<void(bool)> s_SetHideInput("TavroEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)");
Binding<bool(TouchScreenKeyboard*)> s_GetActive("TavroEngine.TouchScreenKeyboard::get_active()");
Binding<void(TouchScreenKeyboard*, bool)>
    s_TouchScreenKeyboardSetActive("TavroEngine.TouchScreenKeyboard::set_active(System.Boolean)");
Binding<bool(TouchScreenKeyboard*)> s_GetDone("TavroEngine.TouchScreenKeyboard::get_done()");
Binding<bool(TouchScreenKeyboard*)> s_GetWasCanceled("TavroEngine.TouchScreenKeyboard::get_wasCanceled()");

// The platform codes whose players have an on-screen keyboard.
constexpr int32_t kKeyboardPlatforms[] = {8, 11, 21, 22, 23, 26, 30, 31};

using OpenFull = TouchScreenKeyboard* (*)(System::String*, TouchScreenKeyboardType, bool, bool, bool, bool,
                                          System::String*);
using OpenNoPlaceholder = TouchScreenKeyboard* (*)(System::String*, TouchScreenKeyboardType, bool, bool, bool,
                                                   bool);
using OpenNoAlert = TouchScreenKeyboard* (*)(System::String*, TouchScreenKeyboardType, bool, bool, bool);
using OpenPlain = TouchScreenKeyboard* (*)(System::String*, TouchScreenKeyboardType, bool, bool);

// The same order as the struct, whose five 32-bit values make up the 20 bytes the binding reads.
pravik::FieldInfo kArgumentFields[] = {
    PRAVIK_FIELD(Arguments, keyboardType, pravik::kFieldPublic),
    PRAVIK_FIELD(Arguments, autocorrection, pravik::kFieldPublic),
    PRAVIK_FIELD(Arguments, multiline, pravik::kFieldPublic),
    PRAVIK_FIELD(Arguments, secure, pravik::kFieldPublic),
    PRAVIK_FIELD(Arguments, alert, pravik::kFieldPublic),
};
pravik::FieldInfo kKeyboardFields[] = {
    PRAVIK_FIELD(TouchScreenKeyboard, m_Ptr, pravik::kFieldAssembly),
};
// The four Open overloads share one managed name, so each needs a cast to its exact function type;
// &TouchScreenKeyboard::Open alone would be ambiguous. Destroy is registered as private although
// C++ declares it public.
pravik::MethodInfo kKeyboardMethods[] = {
    PRAVIK_METHOD_AS("Open", static_cast<OpenFull>(&TouchScreenKeyboard::Open), kStaticMethod),
    PRAVIK_METHOD_AS("Open", static_cast<OpenNoPlaceholder>(&TouchScreenKeyboard::Open), kStaticMethod),
    PRAVIK_METHOD_AS("Open", static_cast<OpenNoAlert>(&TouchScreenKeyboard::Open), kStaticMethod),
    PRAVIK_METHOD_AS("Open", static_cast<OpenPlain>(&TouchScreenKeyboard::Open), kStaticMethod),
    PRAVIK_METHOD(TouchScreenKeyboard, Destroy, pravik::kMethodPrivate),
    PRAVIK_METHOD(TouchScreenKeyboard, get_text, kAccessorMethod),
    PRAVIK_METHOD(TouchScreenKeyboard, set_text, kAccessorMethod),
    PRAVIK_METHOD(TouchScreenKeyboard, get_active, kAccessorMethod),
    PRAVIK_METHOD(TouchScreenKeyboard, set_active, kAccessorMethod),
    PRAVIK_METHOD(TouchScreenKeyboard, get_done, kAccessorMethod),
    PRAVIK_METHOD(TouchScreenKeyboard, get_wasCanceled, kAccessorMethod),
    PRAVIK_METHOD(TouchScreenKeyboard, set_hideInput, kStaticAccessor),
    PRAVIK_METHOD(TouchScreenKeyboard, get_isSupported, kStaticAccessor),
    PRAVIK_METHOD(TouchScreenKeyboard, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
};
const pravik::EnumValue kKeyboardTypeNames[] = {
    {"Default", 0},   {"ASCIICapable", 1}, {"NumbersAndPunctuation", 2}, {"URL", 3},
    {"NumberPad", 4}, {"PhonePad", 5},     {"NamePhonePad", 6},          {"EmailAddress", 7},
};
} // namespace

PRAVIK_DEFINE_ENUM(TouchScreenKeyboardType, {.image = kEngineImage,
                                             .nameSpace = "TavroEngine",
                                             .name = "TouchScreenKeyboardType",
                                             .enumBase = &pravik::ClassOf<int32_t>,
                                             .enumValues = kKeyboardTypeNames});
PRAVIK_DEFINE_VALUE_TYPE(TouchScreenKeyboard_InternalConstructorHelperArguments,
                         {.image = kEngineImage,
                          .nameSpace = "TavroEngine",
                          .name = "TouchScreenKeyboard_InternalConstructorHelperArguments",
                          .flags = pravik::kTypeNotPublic | pravik::kTypeSequentialLayout,
                          .fields = kArgumentFields});
// needsFinalizer goes with the Finalize override, which releases the engine's record when nothing
// called Destroy before. The sealed flag matches final in the header.
PRAVIK_DEFINE_CLASS(TouchScreenKeyboard,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "TouchScreenKeyboard",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSequentialLayout,
                     .fields = kKeyboardFields,
                     .methods = kKeyboardMethods,
                     .needsFinalizer = true});

// Receives the arguments of Open in the same order through pravik::New. No line here writes m_Ptr;
// the object itself goes to the engine in the helper call.
void TouchScreenKeyboard::Ctor(System::String* text, TouchScreenKeyboardType keyboardType,
                               bool autocorrection, bool multiline, bool secure, bool alert,
                               System::String* textPlaceholder)
{
    pravik::Object::Ctor();
    Arguments options{};
    options.keyboardType = static_cast<uint32_t>(keyboardType);
    // The flags widen from bool to 32 bits and become exactly 0 or 1. A call with URL,
    // autocorrection on and the rest off gives 3, 1, 0, 0, 0.
    options.autocorrection = autocorrection ? 1u : 0u;
    options.multiline = multiline ? 1u : 0u;
    options.secure = secure ? 1u : 0u;
    options.alert = alert ? 1u : 0u;
    TouchScreenKeyboard_InternalConstructorHelper(options, text, textPlaceholder);
}

void TouchScreenKeyboard::Finalize()
{
    // The base finaliser goes in the finally part, so that it still runs when Destroy throws.
    // After an earlier Destroy the release here does nothing.
    pravik::TryFinally([this] { Destroy(); }, [this] { pravik::Object::Finalize(); });
}

// The one overload that creates an object; the shorter ones fill in defaults. It does not ask
// get_isSupported, so a caller that depends on the answer asks first.
TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType t,
                                               bool autocorrection, bool multiline, bool secure, bool alert,
                                               System::String* textPlaceholder)
{
    return pravik::New<TouchScreenKeyboard>(text, t, autocorrection, multiline, secure, alert,
                                            textPlaceholder);
}
TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType t,
                                               bool autocorrection, bool multiline, bool secure, bool alert)
{
    return Open(text, t, autocorrection, multiline, secure, alert, System::String::Empty());
}
TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType t,
                                               bool autocorrection, bool multiline, bool secure)
{
    return Open(text, t, autocorrection, multiline, secure, false, System::String::Empty());
}
TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType t,
                                               bool autocorrection, bool multiline)
{
    // The two literals are secure and alert, in that order; both are bool, so the compiler would
    // not notice a swap.
    return Open(text, t, autocorrection, multiline, false, false, System::String::Empty());
}

void TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(Arguments& a, System::String* text,
                                                                        System::String* textPlaceholder)
{
    s_TouchScreenKeyboardConstruct(this, a, text, textPlaceholder);
}
void TouchScreenKeyboard::Destroy()
{
    s_TouchScreenKeyboardDestroy(this);
}
System::String* TouchScreenKeyboard::get_text()
{
    return s_TouchScreenKeyboardGetText(this);
}
void TouchScreenKeyboard::set_text(System::String* value)
{
    s_SetText(this, value);
}
bool TouchScreenKeyboard::get_active()
{
    return s_GetActive(this);
}
void TouchScreenKeyboard::set_active(bool value)
{
    s_TouchScreenKeyboardSetActive(this, value);
}
bool TouchScreenKeyboard::get_done()
{
    return s_GetDone(this);
}
bool TouchScreenKeyboard::get_wasCanceled()
{
    return s_GetWasCanceled(this);
}
void TouchScreenKeyboard::set_hideInput(bool value)
{
    s_SetHideInput(value);
}

// Takes the current platform and leaves the decision to IsSupportedOn, which can also be asked
// about a platform other than the running one.
bool TouchScreenKeyboard::get_isSupported()
{
    return IsSupportedOn(Application::get_platform());
}
bool TouchScreenKeyboard::IsSupportedOn(RuntimePlatform platform)
{
    // Linear search over the eight codes: 22 matches the fourth entry and returns true, while 9
    // passes all eight and falls through to false.
    for (int32_t code : kKeyboardPlatforms)
        if (static_cast<int32_t>(platform) == code)
            return true;
    return false;
}

} // namespace TavroEngine
