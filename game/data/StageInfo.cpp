/*
 * Registers the stage map's entries and the saved results that go with them. The two records are
 * linked by value and not by pointer: a stage's uniqueID is the key under which its StageProgress
 * is kept. The JSON reader fills the public fields of both, while the two private ones of
 * StageInfo belong to the running game.
 */
#include "game/data/StageInfo.h"

#include "game/data/RecordMetadata.h"

namespace game
{

namespace
{

pravik::FieldInfo kStageFields[] = {
    PRAVIK_FIELD(StageInfo, uniqueID, kRecordField),
    PRAVIK_FIELD(StageInfo, name, kRecordField),
    PRAVIK_FIELD(StageInfo, level, kRecordField),
    PRAVIK_FIELD(StageInfo, wave, kRecordField),
    PRAVIK_FIELD(StageInfo, iconPosition, kRecordField),
    PRAVIK_FIELD(StageInfo, prerequisite, kRecordField),
    PRAVIK_FIELD(StageInfo, specialRequirement, kRecordField),
    PRAVIK_FIELD(StageInfo, released, kRecordField),
    PRAVIK_FIELD(StageInfo, desc, kRecordField),
    PRAVIK_FIELD(StageInfo, baseEXP, kRecordField),
    PRAVIK_FIELD(StageInfo, gemBonus, kRecordField),
    PRAVIK_FIELD(StageInfo, freeBarricadeCount, kRecordField),
    PRAVIK_FIELD(StageInfo, isMainLevel, kRecordField),
    // Never read from the documents: the reader passes private fields over.
    PRAVIK_FIELD(StageInfo, altKey, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageInfo, wasShown, pravik::kFieldPrivate),
};
// The constructor sets altKey to the empty string, so HasAltKey is false until run-time code
// assigns a folder name.
pravik::MethodInfo kStageMethods[] = {
    PRAVIK_CTOR(StageInfo, kPublicMethod),
    PRAVIK_METHOD(StageInfo, HasAltKey, kPublicMethod),
};
// These rows are the whole saved record, so a result number without a row here would not be part
// of it.
pravik::FieldInfo kStageInfoProgressFields[] = {
    PRAVIK_FIELD(StageProgress, gem, kRecordField),
    PRAVIK_FIELD(StageProgress, maxEXP, kRecordField),
    PRAVIK_FIELD(StageProgress, clearRuneCount, kRecordField),
    PRAVIK_FIELD(StageProgress, gemWithRune, kRecordField),
    PRAVIK_FIELD(StageProgress, maxEndlessEXP, kRecordField),
};
pravik::MethodInfo kStageInfoProgressMethods[] = {PRAVIK_CTOR(StageProgress, kPublicMethod)};
} // namespace

// The metadata name is written out by hand here, so a rename of the class has to be repeated in
// the string.
PRAVIK_DEFINE_CLASS(StageInfo, {.image = kGameImage,
                                .name = "StageInfo",
                                .flags = kRecordFlags,
                                .fields = kStageFields,
                                .methods = kStageMethods});
PRAVIK_DEFINE_CLASS(StageProgress, {.image = kGameImage,
                                    .name = "StageProgress",
                                    .flags = kRecordFlags,
                                    .fields = kStageInfoProgressFields,
                                    .methods = kStageInfoProgressMethods});

} // namespace game
