#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The libraries below the player, then the managed runtime.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), ManagedRuntimeStartUp())
