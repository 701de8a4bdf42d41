#include "runtime/graphics/sprites/SpritesLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/sprites/Sprite.h"
#include "runtime/graphics/sprites/SpriteRenderer.h"

void RegisterSpriteClasses()
{
    RegisterClassImplementations<Sprite, SpriteRenderer>();
}

EngineLibraryStartUp SpritesStartUp()
{
    return EngineLibraryStartUp{&RegisterSpriteClasses, nullptr};
}
