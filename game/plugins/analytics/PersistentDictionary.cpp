#include "game/plugins/analytics/PersistentDictionary.h"

namespace game
{

namespace
{
pravik::MethodInfo kDictionaryMethods[] = {
    PRAVIK_CTOR(PersistentDictionary, kPublicMethod),
};
pravik::FieldInfo kDictionaryFields[] = {
    PRAVIK_FIELD(PersistentDictionary, values, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(PersistentDictionary, {.image = kGameImage,
                                           .name = "PersistentDictionary",
                                           .fields = kDictionaryFields,
                                           .methods = kDictionaryMethods});

} // namespace game
