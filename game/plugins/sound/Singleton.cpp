/*
 * Defines the generic class record that Singleton<T>::StaticClass passes on for each T.
 */
#include "game/plugins/sound/Singleton.h"

namespace SoundDeck
{

PRAVIK_DEFINE_GAME_GENERIC(SingletonDefinition, "SoundDeck", "Singleton`1",
                           &pravik::ClassOf<TavroEngine::PravikBehaviour>);

} // namespace SoundDeck
