#include "runtime/bindings/particles/ParticleBindings.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "tests/particles/ParticleMessageRecorder.h"
#include "tests/support/TestMain.h"

// The message recorder's handler joins the tables before the scene's start-up
// compiles them; both physics worlds, the 2-D one first as the player starts
// them, for the particles' world collisions; meshes for the mesh shapes.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), ParticleMessageRecorderStartUp(), SceneStartUp(),
                            MeshStartUp(), Physics2DStartUp(), PhysicsStartUp(), ParticlesStartUp(),
                            ParticleBindingsStartUp())
