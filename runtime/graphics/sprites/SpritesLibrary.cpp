#include "runtime/graphics/sprites/SpritesLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/sprites/Sprite.h"

void RegisterSpriteClasses()
{
    RegisterClassImplementations<Sprite>();
}

EngineLibraryStartUp SpritesStartUp()
{
    return EngineLibraryStartUp{&RegisterSpriteClasses, nullptr};
}
