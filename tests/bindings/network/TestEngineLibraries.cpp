#include "runtime/bindings/network/NetworkBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The multiplayer layer, its natives, then the managed runtime with every
// internal call registered.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), NetworkMultiplayerStartUp(),
                            EngineLibraryStartUp{nullptr, &AddNetworkBindingTables}, ManagedRuntimeStartUp())
