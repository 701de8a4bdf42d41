#include "tests/foundation/support/StartUp.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "tests/support/TestMain.h"

// Static initialization runs before main, so before the memory manager is set up.
void* g_BlockFromBeforeSetUp = LabelledAlloc(kMemDefault, 64, kDefaultMemAlignment, 0, "", __LINE__);
void* g_NewFromBeforeSetUp = ::operator new(48);

// g++ marks an AddressSanitizer build with a macro, clang-14 only through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TAVRO_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRO_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(TAVRO_TEST_ADDRESS_SANITIZER)
// Some tests ask for impossible sizes on purpose and expect a failure value.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

// The foundation's tests start the engine with the foundation's classes alone.
TAVRO_TEST_ENGINE_LIBRARIES()
