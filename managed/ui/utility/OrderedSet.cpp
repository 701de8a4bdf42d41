/*
 * Defines the generic definition that OrderedSet<T>::StaticClass passes for every T.
 */
#include "managed/ui/utility/OrderedSet.h"

namespace TavroEngine::UI
{
TAVRO_DEFINE_UI_GENERIC(OrderedSetDefinition, "TavroEngine.UI", "OrderedSet`1");
} // namespace TavroEngine::UI
