/*
 * Connects the canvas library to the engine in two ways: a static object registers its module
 * callbacks while the program loads, and UIStartUp hands start-up a pointer to the function that
 * registers the classes.
 */
#include "runtime/ui/UILibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ModuleRegistration.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasBatching.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/CanvasRenderer.h"

namespace
{
// The module's three static callbacks, which have nothing to do.
void NoModuleWork() {}

struct UIModuleRegistration
{
    UIModuleRegistration()
    {
        // This runs during static initialisation, so the callback lists must already be usable at
        // that point.
        StaticModuleCallbacks& callbacks = GetStaticModuleCallbacks();
        callbacks.create.Register(&NoModuleWork);
        callbacks.unused.Register(&NoModuleWork);
        callbacks.destroy.Register(&NoModuleWork);
    }
} g_UIModuleRegistration;
} // namespace

void RegisterUIClasses()
{
    RegisterClassImplementations<UI::CanvasRenderer, UI::Canvas, UI::CanvasGroup>();
}

EngineLibraryStartUp UIStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kUI, &RegisterUIClasses, nullptr};
}
