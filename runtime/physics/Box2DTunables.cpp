#include "runtime/physics/Box2DTunables.h"

#include <box2d/b2_settings.h>

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
Box2DTunables g_Tunables;
}

Box2DTunables& GetBox2DTunables()
{
    return g_Tunables;
}

// The library allocates through these two (calls it makes through its
// procedure linkage table), so defining them here puts every one of its
// blocks under the 2-D physics label. The library's blocks hold floats and
// pointers only; 16 bytes keeps its vector loads aligned.
void* b2Alloc_Default(int32 size)
{
    return LabelledAlloc(kMemPhysics2D, uint64_t(size > 0 ? size : 1), kDefaultMemAlignment, 0, __FILE__,
                         __LINE__);
}

void b2Free_Default(void* memory)
{
    if (memory != nullptr)
        LabelledFree(kMemPhysics2D, memory);
}
