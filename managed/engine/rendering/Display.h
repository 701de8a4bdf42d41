#pragma once
// TavroEngine.Display: the displays the engine renders to. The engine
// rebuilds the list by name when screens come and go (RecreateDisplayList),
// then tells the listeners (FireDisplaysUpdated).
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Primitives.h"

namespace TavroEngine
{

class Display final : public pravik::Object
{
    PRAVIK_OBJECT(Display, pravik::Object)
public:
    class DisplayListChangedHandler final : public pravik::DelegateOf<void()>
    {
        PRAVIK_OBJECT(DisplayListChangedHandler, pravik::DelegateOf<void()>)
    };

    void Ctor();
    void Ctor(pravik::IntPtr nativeDisplay);

    // One display per handle, in order; the first is `main`. An empty list
    // raises IndexOutOfRangeException after `displays` was replaced.
    static void RecreateDisplayList(pravik::Array<pravik::IntPtr>* nativeDisplay);
    static void FireDisplaysUpdated();
    static void StaticConstructor();

    static pravik::Array<Display*>* get_displays();
    static Display* get_main();

    pravik::IntPtr nativeDisplay; // 0 for the display made before the engine named one

    static pravik::Array<Display*>* displays;
    static Display* main;
    static DisplayListChangedHandler* onDisplaysUpdated; // may be null
};

} // namespace TavroEngine
