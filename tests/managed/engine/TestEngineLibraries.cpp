#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The libraries below the player, then the managed runtime with the bridge's
// bindings, which the library's wrappers resolve.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), RenderingBindingsStartUp(),
                            ManagedRuntimeStartUp())
