#include "game/data/effects/DungeonDecorator.h"

#include "game/battle/traps/Trap.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

DungeonDecorator* DungeonDecorator::Instance = nullptr;

// The effect prefabs and pools belong to the effects hub; until it fills
// them in, a decorator shows nothing.
void DungeonDecorator::SpawnBuildDust(float, float) {}

void DungeonDecorator::ShowDisabledEffect(Trap*) {}

namespace
{
pravik::FieldInfo kDecoratorFields[] = {
    PRAVIK_STATIC_FIELD(DungeonDecorator, Instance, pravik::kFieldPublic)};
pravik::MethodInfo kDecoratorMethods[] = {
    PRAVIK_CTOR(DungeonDecorator, kPublicMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBuildDust, kVirtualMethod),
    PRAVIK_METHOD(DungeonDecorator, ShowDisabledEffect, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(DungeonDecorator, {.image = kGameImage,
                                       .name = "DungeonDecorator",
                                       .fields = kDecoratorFields,
                                       .methods = kDecoratorMethods});

} // namespace game
