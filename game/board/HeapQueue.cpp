/*
 * Defines the shared generic definition that HeapQueue<T>::StaticClass passes on for each
 * instance.
 */
#include "game/board/HeapQueue.h"

namespace game
{

PRAVIK_DEFINE_GAME_GENERIC(HeapQueueDefinition, "", "HeapQueue`1", &pravik::ClassOf<pravik::Object>);

} // namespace game
