#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The libraries below the player, then the managed runtime with every
// internal call of the bridge.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), ManagedRuntimeStartUp())
