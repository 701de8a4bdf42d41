#include "tests/support/TestMain.h"

// The shader library has no engine classes yet; its registries come up with
// the static initializations.
TAVRO_TEST_ENGINE_LIBRARIES()
