/*
 * Keeps the current displays, the main one and the change listeners in static fields that the
 * class constructor fills with starting values. A rebuild replaces the array and then the main
 * display; telling the listeners is a separate call, so a rebuild alone notifies nobody. The
 * static entry points and accessors first make sure the class is constructed, because they all
 * work on those shared fields.
 */
#include "managed/engine/rendering/Display.h"

#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

pravik::Array<Display*>* Display::displays;
Display* Display::main;
Display::DisplayListChangedHandler* Display::onDisplaysUpdated;

namespace
{
pravik::MethodInfo kHandlerMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, Display::DisplayListChangedHandler),
};
pravik::FieldInfo kDisplayFields[] = {
    PRAVIK_FIELD(Display, nativeDisplay, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(Display, displays, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Display, main, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Display, onDisplaysUpdated, pravik::kFieldPublic),
};
pravik::MethodInfo kDisplayMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Display::*)()>(&Display::Ctor), kConstructorMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Display::*)(pravik::IntPtr)>(&Display::Ctor),
                     kConstructorMethod),
    PRAVIK_METHOD(Display, RecreateDisplayList, kPrivateStatic),
    PRAVIK_METHOD(Display, FireDisplaysUpdated, kPrivateStatic),
    PRAVIK_METHOD(Display, get_displays, kStaticAccessor),
    PRAVIK_METHOD(Display, get_main, kStaticAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(Display, {.image = kEngineImage,
                              .nameSpace = "TavroEngine",
                              .name = "Display",
                              .flags = pravik::kTypePublic | pravik::kTypeSealed,
                              .fields = kDisplayFields,
                              .methods = kDisplayMethods,
                              .staticConstructor = &Display::StaticConstructor});
PRAVIK_DEFINE_CLASS(Display::DisplayListChangedHandler,
                    {.image = kEngineImage,
                     .nameSpace = "",
                     .name = "DisplayListChangedHandler",
                     .declaringType = &pravik::ClassOf<Display>,
                     .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                     .methods = kHandlerMethods});

void Display::Ctor()
{
    pravik::Object::Ctor();
    nativeDisplay = pravik::IntPtr{nullptr};
}

void Display::Ctor(pravik::IntPtr handle)
{
    pravik::Object::Ctor();
    nativeDisplay = handle;
}

// Starts with one display whose handle is null, so `main` and `displays` are usable before the
// first rebuild.
void Display::StaticConstructor()
{
    displays = pravik::Array<Display*>::New(1);
    displays->Data()[0] = pravik::New<Display>();
    main = displays->Data()[0];
    onDisplaysUpdated = nullptr;
}

void Display::RecreateDisplayList(pravik::Array<pravik::IntPtr>* handles)
{
    // This has to precede the stores below: a class constructor that ran after them would put its
    // single default display back and drop the listeners.
    pravik::EnsureClassConstructed(pravik::ClassOf<Display>());
    uint32_t count = pravik::NotNull(handles)->Length();
    // The new array is filled before it is published, so an exception while creating a display
    // leaves the old list in place.
    auto* list = pravik::Array<Display*>::New(count);
    for (uint32_t i = 0; i < count; ++i)
        list->Data()[i] = pravik::New<Display>(handles->Data()[i]);
    displays = list;
    // With no handles, `displays` is now the empty array while `main` still refers to the display
    // from the earlier list.
    if (count == 0)
        pravik::ThrowIndexOutOfRange();
    main = list->Data()[0];
}

void Display::FireDisplaysUpdated()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<Display>());
    // The local copy makes the pointer that was tested the same one that is invoked.
    if (DisplayListChangedHandler* handler = onDisplaysUpdated)
        handler->Invoke();
}

// Hands out the shared array itself, so writing an element changes the list for everyone. A
// rebuild swaps in another array, and a caller that kept this one goes on seeing the old displays.
pravik::Array<Display*>* Display::get_displays()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<Display>());
    return displays;
}

Display* Display::get_main()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<Display>());
    return main;
}

} // namespace TavroEngine
