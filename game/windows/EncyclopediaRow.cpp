/*
 * Fills one row from an entry kind and starts its picture. SetEntry takes health, attack and
 * animation library from the unit prefab, and name, description and rewards from the data record;
 * if the kind is the placeholder, or the prefab or record is missing, the row gets the unknown
 * look instead. The kind is kept in entry, which Start reads to decide whether to play the idle
 * clip, so SetEntry has to run before Start for a unit to move.
 */
#include "game/windows/EncyclopediaRow.h"

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/traps/Projectile.h"
#include "game/units/Unit.h"
#include "game/units/UnitAction.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"

namespace game
{

using System::String;
using TavroEngine::Object;

namespace
{
void Show(px2dTextMesh* text, String* value)
{
    // A row may leave a text unassigned; that line is then skipped.
    if (Object::op_Implicit(text))
        text->SetText(value);
}

// Reads the component from the loaded prefab itself, with no instance created. A path that loads
// nothing gives null, which callers must test.
template <typename T> T* LoadComponent(String* path)
{
    auto* prefab = TavroEngine::Resources::Load<TavroEngine::GameObject>(path);
    return Object::op_Implicit(prefab) ? prefab->GetComponent<T>() : nullptr;
}
} // namespace

void EncyclopediaRow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Until SetEntry runs the row counts as unknown, so Start plays no clip.
    entry = EntityType(kPlaceholder);
}

void EncyclopediaRow::ShowPlaceholder()
{
    if (Object::op_Implicit(animator))
    {
        // Switched off first, so that no clip frame replaces the still picture set by name below.
        animator->set_enabled(false);
        if (px2dBaseSprite* picture = animator->GetSprite())
            picture->SetSpriteByName(String::New(kPlaceholderSprite));
    }
    String* text = String::New(kPlaceholderText);
    for (px2dTextMesh* line :
         {nameText, hitPointsText, descriptionText, goldText, experienceText, attackText, extraText})
        Show(line, text);
}

void EncyclopediaRow::SetEntry(EntityType kind)
{
    entry = kind;
    if (int32_t(kind) == kPlaceholder)
    {
        ShowPlaceholder();
        return;
    }
    // The enum member's name is the file name: a member called Abc loads "units/Abc".
    Unit* unit = LoadComponent<Unit>(String::Format(kUnitPrefabPattern, EnumMemberName(kind)));
    EntityInfo* info = DataRepository::GetEntityInfo(kind);
    if (unit == nullptr || info == nullptr)
    {
        // A kind the game's data cannot show keeps the unknown look rather
        // than leaving a half-filled row.
        TavroEngine::Debug::LogError(String::Concat(
            String::New("The encyclopedia has no unit prefab or record for "), EnumMemberName(kind)));
        ShowPlaceholder();
        return;
    }
    // The row borrows the prefab's clips, so the idle clip in Start is looked up among the unit's
    // own.
    if (Object::op_Implicit(animator) && Object::op_Implicit(unit->animator))
        animator->SetLibrary(unit->animator->GetLibrary());
    // The record holds an array of names; the first is shown, and a null or empty array gives a
    // blank line.
    Show(nameText,
         info->name != nullptr && info->name->get_Length() > 0 ? info->name->Data()[0] : String::Empty());
    Show(hitPointsText, String::Format("{0}", pravik::Box(unit->maxHP)));
    Show(descriptionText, String::Format(kDescriptionPattern, TextLocalizer::Translate(info->desc)));
    Show(goldText, String::Format(kGoldPattern, pravik::Box(info->gold)));
    Show(experienceText, String::Format(kExperiencePattern, pravik::Box(info->exp)));
    String* attack = String::New(kDefaultAttackText);
    // With no attacks attack1 is not read, and the line stays at the default dash.
    UnitAction* skill = unit->attackCount > 0 ? unit->attack1 : nullptr;
    if (skill != nullptr && skill->effectKind == 0)
        attack = String::Format(kAttackPattern, pravik::Box(unit->physicalDamage));
    else if (skill != nullptr && skill->effectKind == 2 && skill->parametersA != nullptr &&
             skill->parametersA->get_Count() > 0)
    {
        // For effect kind 2 the first parameter is a projectile id: 7 loads "projectiles/7", whose
        // damage is shown as a whole number. If that prefab is missing, the dash stays.
        const int32_t id = int32_t(skill->parametersA->get_Item(0));
        if (Projectile* projectile =
                LoadComponent<Projectile>(String::Format(kProjectilePrefabPattern, pravik::Box(id))))
            attack = String::Format(kAttackPattern, pravik::Box(int32_t(projectile->damage)));
    }
    Show(attackText, attack);
    // Only the placeholder look writes in this line.
    Show(extraText, String::Empty());
}

void EncyclopediaRow::Start()
{
    if (int32_t(entry) != kPlaceholder && Object::op_Implicit(animator))
        animator->PlayByName(String::New(kIdleClip));
}

namespace
{
pravik::FieldInfo kEncyclopediaRowFields[] = {
    PRAVIK_FIELD(EncyclopediaRow, animator, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaRow, nameText, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaRow, hitPointsText, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaRow, descriptionText, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaRow, goldText, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaRow, experienceText, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaRow, attackText, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaRow, extraText, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaRow, entry, pravik::kFieldPublic),
};
// ShowPlaceholder is called directly from C++ and is not listed.
pravik::MethodInfo kEncyclopediaRowMethods[] = {
    PRAVIK_CTOR(EncyclopediaRow, kPublicMethod),
    PRAVIK_METHOD(EncyclopediaRow, SetEntry, kPublicMethod),
    PRAVIK_METHOD(EncyclopediaRow, Start, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(EncyclopediaRow, {.image = kGameImage,
                                      .name = "EncyclopediaRow",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .fields = kEncyclopediaRowFields,
                                      .methods = kEncyclopediaRowMethods});

} // namespace game
