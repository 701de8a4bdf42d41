/*
 * Names, in one macro call, the start-up functions of the engine libraries that the canvas tests
 * build on, from persistence and settings through scene, graphics and camera to UI; a library
 * whose classes a test creates needs its entry here.
 */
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
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                            GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                            RenderersStartUp(), CameraStartUp(), UIStartUp())
