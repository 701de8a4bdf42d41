#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/bindings/ui/CanvasBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/ui/UILibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The canvas on the recording device, its natives, then the managed runtime
// with every internal call registered.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), GfxDeviceStartUp(),
                            TextureStartUp(), MeshStartUp(), ShadersStartUp(), RenderersStartUp(),
                            CameraStartUp(), UIStartUp(),
                            EngineLibraryStartUp{nullptr, &AddCanvasBindingTables}, ManagedRuntimeStartUp())
