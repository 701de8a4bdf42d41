#include "tests/support/FoundationTestMain.h"

// The image code allocates from the calling thread's temporary allocator, so
// the memory services start as they do in the player.
int main(int argc, char** argv)
{
    return RunTestsWithFoundation(argc, argv);
}
