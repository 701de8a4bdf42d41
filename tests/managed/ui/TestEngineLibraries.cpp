#include "runtime/animation/AnimationLibrary.h"
#include "runtime/bindings/animation/AnimationBindings.h"
#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/bindings/text/TextBindings.h"
#include "runtime/bindings/ui/CanvasBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/text/TextLibrary.h"
#include "runtime/ui/UILibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The scene, the rendering classes' natives, the animator with its natives (the
// selectables' animated looks), the physics scenes the raycasters
// query, the canvas and the fonts with their natives, the GUI's natives (the
// input field's key events and copy buffer), then the managed runtime with
// every internal call registered.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), AnimationStartUp(),
                            AnimationBindingsStartUp(), GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(),
                            ShadersStartUp(), RenderersStartUp(), CameraStartUp(), GIStartUp(),
                            RenderingBindingsStartUp(), Physics2DStartUp(), Physics2DBindingsStartUp(),
                            PhysicsStartUp(), PhysicsBindingsStartUp(), TextStartUp(),
                            EngineLibraryStartUp{nullptr, &AddCanvasBindingTables},
                            EngineLibraryStartUp{nullptr, &AddTextBindingTables},
                            EngineLibraryStartUp{nullptr, &AddIMGUIBindingTables}, UIStartUp(),
                            ManagedRuntimeStartUp())
