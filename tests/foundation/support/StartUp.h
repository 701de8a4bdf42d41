#pragma once

// A block the test program allocates under label 5 before the memory manager
// is set up, so that a test can free it afterwards.
extern void* g_BlockFromBeforeSetUp;
// The same from operator new (label 8).
extern void* g_NewFromBeforeSetUp;
