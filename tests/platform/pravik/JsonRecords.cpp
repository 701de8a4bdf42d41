/*
 * Registers the records of the JSON tests with the runtime, so that the reader can find their
 * members through metadata. The tables of enum names, fields and methods come first, because the
 * definitions at the end refer to them. A member added to one of the types has to be added to its
 * table as well before the metadata can show it.
 */
#include "tests/platform/pravik/JsonRecords.h"

namespace jsontests
{

namespace
{
// These pairs repeat the values of the C++ enum and must stay in step with it. The gaps matter:
// Frost is 7 but stands at position 2, so a mix-up of value and position shows.
const pravik::EnumValue kKindNames[] = {{"None", 0}, {"Spike", 3}, {"Frost", 7}, {"Nothing", 24}};
pravik::FieldInfo kCellFields[] = {
    PRAVIK_FIELD(Cell, column, pravik::kFieldPublic),
    PRAVIK_FIELD(Cell, height, pravik::kFieldPublic),
};
pravik::FieldInfo kConditionFields[] = {
    PRAVIK_FIELD(Condition, level, pravik::kFieldPublic),
    PRAVIK_FIELD(Condition, stage, pravik::kFieldPublic),
};
// The last two fields are flagged private here although C++ declares them public. The tests rely
// on the flag: a document's "hidden" must leave that field at 0.
pravik::FieldInfo kRecordFields[] = {
    PRAVIK_FIELD(Record, index, pravik::kFieldPublic),    PRAVIK_FIELD(Record, name, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, wall, pravik::kFieldPublic),     PRAVIK_FIELD(Record, price, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, bonus, pravik::kFieldPublic),    PRAVIK_FIELD(Record, stamp, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, small, pravik::kFieldPublic),    PRAVIK_FIELD(Record, parent, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, unlock, pravik::kFieldPublic),   PRAVIK_FIELD(Record, cell, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, position, pravik::kFieldPublic), PRAVIK_FIELD(Record, names, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, tiers, pravik::kFieldPublic),    PRAVIK_FIELD(Record, values, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, levels, pravik::kFieldPublic),   PRAVIK_FIELD(Record, extra, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, hidden, pravik::kFieldPrivate),  PRAVIK_FIELD(Record, alias, pravik::kFieldPrivate),
};
// Registering set_Alias lets a document's "Alias" reach the setter.
pravik::MethodInfo kRecordMethods[] = {
    PRAVIK_CTOR(Record, pravik::kMethodPublic),
    PRAVIK_METHOD(Record, set_Alias, pravik::kMethodPublic | pravik::kMethodSpecialName),
};
} // namespace

PRAVIK_DEFINE_ENUM(Kind, {.image = "Tests.dll",
                          .nameSpace = "JsonTests",
                          .name = "Kind",
                          .enumBase = &pravik::ClassOf<int32_t>,
                          .enumValues = kKindNames});
PRAVIK_DEFINE_VALUE_TYPE(
    Cell, {.image = "Tests.dll", .nameSpace = "JsonTests", .name = "Cell", .fields = kCellFields});
PRAVIK_DEFINE_CLASS(Condition, {.image = "Tests.dll",
                                .nameSpace = "JsonTests",
                                .name = "Condition",
                                .fields = kConditionFields});
PRAVIK_DEFINE_CLASS(Record, {.image = "Tests.dll",
                             .nameSpace = "JsonTests",
                             .name = "Record",
                             .fields = kRecordFields,
                             .methods = kRecordMethods});

} // namespace jsontests
