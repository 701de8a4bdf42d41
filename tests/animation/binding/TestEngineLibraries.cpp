#include "runtime/animation/AnimationLibrary.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(), AnimationStartUp(),
                            AudioStartUp())
