#include "tests/support/TestMain.h"

// The geometry needs nothing above the foundation.
TAVRO_TEST_ENGINE_LIBRARIES()
