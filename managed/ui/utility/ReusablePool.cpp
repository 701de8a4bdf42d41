/*
 * Defines the generic definition that ReusablePool<C>::StaticClass passes for every C.
 */
#include "managed/ui/utility/ReusablePool.h"

namespace TavroEngine::UI
{
TAVRO_DEFINE_UI_GENERIC(ReusablePoolDefinition, "TavroEngine.UI", "ReusablePool`1");
} // namespace TavroEngine::UI
