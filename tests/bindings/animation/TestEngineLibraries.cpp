#include "runtime/animation/AnimationLibrary.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/bindings/animation/AnimationBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The libraries below the player that the animator needs, its natives, then
// the managed runtime with every internal call registered.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), AnimationStartUp(),
                            AnimationBindingsStartUp(), AudioStartUp(), ManagedRuntimeStartUp())
