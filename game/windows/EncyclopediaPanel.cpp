/*
 * Lists the kinds of entity the player may read about, with a placeholder for each one not yet
 * met. BuildEntries turns the fixed rule table and the saved stage progress into a flat list, and
 * Populate makes one row per item on the first show. Since that happens once, stages played later
 * do not uncover rows in a panel already filled.
 */
#include "game/windows/EncyclopediaPanel.h"

#include <initializer_list>

#include "game/data/DataRepository.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/types/GameUtil.h"
#include "game/windows/EncyclopediaRow.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using System::String;

// Indexed by stage number less one, so the order matters: stage 1 is "crypt-1".
const char* const EncyclopediaPanel::kStageKeys[kStageKeyCount] = {
    "crypt-1", "crypt-2",  "crypt-3",  "crypt-4",  "crypt-5",  "crypt-6",  "crypt-7",  "crypt-8",
    "crypt-9", "crypt-10", "crypt-11", "crypt-12", "crypt-13", "crypt-14", "crypt-15", "crypt-16",
};

namespace
{
constexpr int32_t kUnseen = EncyclopediaRow::kPlaceholder;

// One row group of the list: the kinds shown once any of the stages (by
// number, K1 = 1) was played.
struct EntryRule
{
    std::initializer_list<int32_t> kinds;
    std::initializer_list<int32_t> stages; // empty: always shown
};

// Rule order is list order. Kind 5, for example, appears once stage 1, 6 or 2 has progress, and
// kinds 6 and 7 appear together after stage 7. Stage numbers must stay within 1 to kStageKeyCount,
// because they index the key table unchecked.
const EntryRule kRules[] = {
    {{0, 1, 2, 15, 3}, {}}, {{5}, {1, 6, 2}}, {{4}, {3, 1, 6}}, {{10}, {1, 6, 2}}, {{9}, {1, 5}},
    {{29}, {11}},           {{19}, {12}},     {{6, 7}, {7}},    {{17}, {4}},       {{21}, {9, 10}},
    {{20}, {9, 8, 10}},     {{18}, {9, 13}},  {{23, 22}, {14}}, {{8}, {15, 16}},   {{25, 26}, {16}},
};
} // namespace

void EncyclopediaPanel::Ctor()
{
    // Placeholder step: left at zero, it would put all rows at one position, so the real step has
    // to be set in the field before the first show.
    rowStep = TavroEngine::Vector2(0.0f, 0.0f);
    UIPanel::Ctor();
}

System::Collections::Generic::List<EntityType>* EncyclopediaPanel::BuildEntries()
{
    UserProgress* progress = UserDataManager::get_Progress();
    // Any progress record counts as played, whatever it holds; without progress no stage does,
    // which leaves just the rule with no stages uncovered.
    auto played = [progress](int32_t stage) {
        return progress != nullptr &&
               progress->GetStageProgress(String::New(kStageKeys[stage - 1])) != nullptr;
    };
    auto* entries = pravik::New<System::Collections::Generic::List<EntityType>>();
    for (const EntryRule& rule : kRules)
    {
        bool shown = rule.stages.size() == 0;
        // One played stage is enough, and later ones are then no longer looked up.
        for (int32_t stage : rule.stages)
            shown = shown || played(stage);
        // A hidden kind still adds an entry, so the list has 22 items however far the player is
        // and rows never shift.
        for (int32_t kind : rule.kinds)
            entries->Add(EntityType(shown ? kind : kUnseen));
    }
    return entries;
}

void EncyclopediaPanel::Populate(bool firstShow)
{
    if (!firstShow)
        return;
    // Called ahead of the row filling for its effect; the result is not used.
    DataRepository::get_Instance();
    System::Collections::Generic::List<EntityType>* entries = BuildEntries();
    int32_t built = 0;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        EncyclopediaRow* row = GameUtil::InstantiateAsChild<EncyclopediaRow>(rowPrefab, rowParent);
        if (row == nullptr)
            continue;
        // Placed by entry index, so a failed clone leaves its place empty. The step is added, so a
        // list that runs downwards needs a negative rowStep.y.
        row->get_transform()->set_localPosition(
            TavroEngine::Vector3(kFirstRowX + float(i) * rowStep.x, kFirstRowY + float(i) * rowStep.y, 0.0f));
        row->SetEntry(entries->get_Item(i));
        ++built;
    }
    // The length comes from the rows made times kRowHeight, not from rowStep; a change of spacing
    // has to be made in both.
    if (TavroEngine::Object::op_Implicit(scrollArea))
        scrollArea->SetContentLength(float(built) * kRowHeight);
}

namespace
{
pravik::FieldInfo kEncyclopediaPanelFields[] = {
    PRAVIK_FIELD(EncyclopediaPanel, rowPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaPanel, rowParent, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaPanel, rowStep, pravik::kFieldPublic),
    PRAVIK_FIELD(EncyclopediaPanel, scrollArea, pravik::kFieldPublic),
};
// BuildEntries is not registered here; it is reached through Populate.
pravik::MethodInfo kEncyclopediaPanelMethods[] = {
    PRAVIK_CTOR(EncyclopediaPanel, kPublicMethod),
    PRAVIK_METHOD(EncyclopediaPanel, OnShow, kVirtualMethod),
    PRAVIK_METHOD(EncyclopediaPanel, Populate, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(EncyclopediaPanel, {.image = kGameImage,
                                        .name = "EncyclopediaPanel",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                        .fields = kEncyclopediaPanelFields,
                                        .methods = kEncyclopediaPanelMethods});

} // namespace game
