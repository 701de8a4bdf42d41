/*
 * Names, in one macro call, the start-up functions of the engine libraries the live GUI draw test
 * runs on, from persistence to text, with the general graphics device library listed ahead of its
 * OpenGL ES one.
 */
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/text/TextLibrary.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                            GfxDeviceStartUp(), GfxDeviceGLESStartUp(), TextureStartUp(), MeshStartUp(),
                            ShadersStartUp(), TextStartUp())
