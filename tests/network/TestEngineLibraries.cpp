#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/network/web/NetworkWebLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "tests/network/multiplayer/NetworkEvents.h"
#include "tests/support/TestMain.h"

// The event recorder's handlers go in before the scene builds the handler tables.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), NetworkEventRecorderStartUp(), SceneStartUp(),
                            NetworkWebStartUp(), NetworkMultiplayerStartUp())
