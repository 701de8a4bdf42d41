/*
 * Lists the libraries this test program starts: persistence, scene, scripting, animation,
 * renderers and audio, with an entry for the animator test classes last, after the engine's own.
 */
#include "runtime/animation/AnimationLibrary.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/TestMain.h"
#include "tests/support/animation/TestAvatar.h"

TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(), AnimationStartUp(),
                            RenderersStartUp(), AudioStartUp(),
                            EngineLibraryStartUp{&RegisterAnimatorTestClasses, nullptr})
