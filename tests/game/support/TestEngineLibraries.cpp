#include "runtime/audio/AudioLibrary.h"
#include "runtime/bindings/audio/AudioBindings.h"
#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/bindings/particles/ParticleBindings.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/bindings/ui/CanvasBindings.h"
#include "runtime/bindings/web/WebBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/network/web/NetworkWebLibrary.h"
#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/ui/UILibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The libraries below the player that the game's classes reach through
// their bindings (the rendering ones for sprites, textures, materials and
// cameras; the physics ones for the sprites' colliders; audio for the sound
// manager's sources; the web requests for the save plug-in's transfers; the
// immediate-mode GUI's for the plug-ins' windows; the canvas's for the UI
// images the hold indicator fills),
// then the managed runtime with every internal call of the bridge.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), GfxDeviceStartUp(),
                            TextureStartUp(), MeshStartUp(), ShadersStartUp(), GIStartUp(), AudioStartUp(),
                            AudioBindingsStartUp(), RenderingBindingsStartUp(), Physics2DStartUp(),
                            Physics2DBindingsStartUp(), PhysicsStartUp(), PhysicsBindingsStartUp(),
                            NetworkWebStartUp(), WebBindingsStartUp(), ParticlesStartUp(),
                            ParticleBindingsStartUp(), EngineLibraryStartUp{nullptr, &AddIMGUIBindingTables},
                            UIStartUp(), EngineLibraryStartUp{nullptr, &AddCanvasBindingTables},
                            ManagedRuntimeStartUp())
