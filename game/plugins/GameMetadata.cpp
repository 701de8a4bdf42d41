/*
 * Looks the game's image record up by name at each call.
 */
#include "game/plugins/GameMetadata.h"

namespace game
{

pravik::ImageInfo* GameImage()
{
    return pravik::FindImage(kGameImage);
}

} // namespace game
