/*
 * Hands the persistence, scene and audio start-up calls to the test program's main.
 */
#include "runtime/audio/AudioLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), AudioStartUp())
