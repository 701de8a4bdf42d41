/*
 * Lists the start-up calls that the effects tests need and hands them to the shared test main,
 * with persistence and scene first and effects last, and no GL device or job queue among them.
 */
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/effects/EffectsLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), GfxDeviceStartUp(), TextureStartUp(),
                            MeshStartUp(), ShadersStartUp(), RenderersStartUp(), CameraStartUp(),
                            EffectsStartUp())
