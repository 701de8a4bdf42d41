#include "tests/support/TestMain.h"

// The image library needs only the foundation (its temporary allocators).
TAVRO_TEST_ENGINE_LIBRARIES()
