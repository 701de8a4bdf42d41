/*
 * Defines the generic definition from which every AnalyticsLockedList<T> takes its class.
 */
#include "game/plugins/analytics/AnalyticsLockedList.h"

namespace game
{

PRAVIK_DEFINE_GAME_GENERIC(AnalyticsLockedListDefinition, "", "AnalyticsLockedList`1",
                           &pravik::ClassOf<pravik::Object>);

} // namespace game
