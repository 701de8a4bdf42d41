#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/bindings/text/TextBindings.h"
#include "runtime/bindings/ui/CanvasBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/text/TextLibrary.h"
#include "runtime/ui/UILibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The scene, the rendering classes' natives, the canvas and the fonts with their natives
// over a real OpenGL ES device, then the managed runtime with every internal
// call registered.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), GfxDeviceStartUp(),
                            GfxDeviceGLESStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                            RenderersStartUp(), CameraStartUp(), GIStartUp(), RenderingBindingsStartUp(),
                            TextStartUp(), UIStartUp(),
                            EngineLibraryStartUp{nullptr, &AddCanvasBindingTables},
                            EngineLibraryStartUp{nullptr, &AddTextBindingTables}, ManagedRuntimeStartUp())
