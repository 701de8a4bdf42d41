/*
 * Builds the application's table of engine start-up rows from the TAVRO_ENGINE_LIBRARIES list. A
 * row macro turns each name in the list into a call of that library's own start-up function, so
 * the order of the list becomes the order of the table. The includes supply the declarations of
 * these functions, and a listed name without one does not compile.
 */
#include "runtime/launch/EngineLibraries.h"

#include "runtime/animation/AnimationLibrary.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/bindings/animation/AnimationBindings.h"
#include "runtime/bindings/audio/AudioBindings.h"
#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/bindings/network/NetworkBindings.h"
#include "runtime/bindings/particles/ParticleBindings.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/bindings/text/TextBindings.h"
#include "runtime/bindings/ui/CanvasBindings.h"
#include "runtime/bindings/web/WebBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/effects/EffectsLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/sprites/SpritesLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/imgui/IMGUIModule.h"
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/network/web/NetworkWebLibrary.h"
#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/player/PlayerManagerClasses.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/text/TextLibrary.h"
#include "runtime/ui/UILibrary.h"

// The table is a function-local static: the start-up functions run on the first call, and later
// calls return the same rows. An entry named IMGUI, for example, would become IMGUIStartUp() and
// yield the row that carries CreateIMGUIModule and DestroyIMGUIModule.
std::span<const EngineLibraryStartUp> EngineLibraries()
{
    // Every row, each by its library's own start-up, so that none is left out.
    static const EngineLibraryStartUp libraries[] = {
#define TAVRO_ENGINE_LIBRARY_ROW(name) name##StartUp(),
        TAVRO_ENGINE_LIBRARIES(TAVRO_ENGINE_LIBRARY_ROW)
#undef TAVRO_ENGINE_LIBRARY_ROW
    };
    // The span only views the static table. RuntimeInitialize copies the rows into its own vector
    // before it appends the shell's.
    return libraries;
}
