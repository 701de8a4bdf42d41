#include "tests/support/FoundationTestMain.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "tests/foundation/support/StartUp.h"

void* g_BlockFromBeforeSetUp = nullptr;

#if defined(__SANITIZE_ADDRESS__)
// Some tests ask for impossible sizes on purpose and expect a failure value.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

// Brings the foundation up the way start-up does before any test runs, with
// one block allocated before the memory manager is set up.
int main(int argc, char** argv)
{
    return RunTestsWithFoundation(
        argc, argv, [] { g_BlockFromBeforeSetUp = LabelledAlloc(64, 16, kMemDefault, 0, "", __LINE__); });
}
