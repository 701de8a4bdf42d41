#include "game/player/UserDataTexts.h"
#include "platform/pravik/Joined.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "game/board/LayoutEntry.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/player/UserUpgrades.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/json/JsonText.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

// ---- writing ---------------------------------------------------------------------

void Text(std::string& out, String* text)
{
    if (text == nullptr)
        out += "null";
    else
        UserDataTexts::AppendJsonString(out, text->ToUtf8());
}

void Number(std::string& out, int64_t value)
{
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, end);
}

void Flag(std::string& out, bool value)
{
    out += value ? "true" : "false";
}

// Members of one JSON object, separated as they come.
class Members
{
public:
    explicit Members(std::string& out) : m_Out(out) { m_Out += '{'; }
    ~Members() { m_Out += '}'; }
    Members(const Members&) = delete;
    Members& operator=(const Members&) = delete;

    std::string& Key(std::string_view name)
    {
        if (!m_First)
            m_Out += ',';
        m_First = false;
        UserDataTexts::AppendJsonString(m_Out, name);
        m_Out += ':';
        return m_Out;
    }
    std::string& Key(int64_t number)
    {
        char digits[24];
        auto [end, error] = std::to_chars(digits, digits + sizeof(digits), number);
        return Key(std::string_view(digits, size_t(end - digits)));
    }
    std::string& Key(String* text) { return Key(String::ToUtf8(text)); }

private:
    std::string& m_Out;
    bool m_First = true;
};

template <typename K> int64_t KeyNumber(K key)
{
    return static_cast<int64_t>(key);
}

template <typename K, typename V, typename WriteValue>
void Map(std::string& out, Dictionary<K, V>* map, WriteValue&& writeValue)
{
    if (map == nullptr)
    {
        out += "null";
        return;
    }
    Members members(out);
    for (auto entry : *map)
    {
        if constexpr (std::is_same_v<K, String*>)
            writeValue(members.Key(entry.key), entry.value);
        else
            writeValue(members.Key(KeyNumber(entry.key)), entry.value);
    }
}

template <typename K> void LevelMap(std::string& out, Dictionary<K, int32_t>* map)
{
    Map(out, map, [](std::string& o, int32_t level) { Number(o, level); });
}

void FlagMap(std::string& out, Dictionary<int32_t, bool>* map)
{
    Map(out, map, [](std::string& o, bool on) { Flag(o, on); });
}

void StageRecord(std::string& out, StageProgress* record)
{
    if (record == nullptr)
    {
        out += "null";
        return;
    }
    Members members(out);
    Number(members.Key("gem"), record->gem);
    Number(members.Key("maxEXP"), record->maxEXP);
    Number(members.Key("clearRuneCount"), record->clearRuneCount);
    Number(members.Key("gemWithRune"), record->gemWithRune);
    Number(members.Key("maxEndlessEXP"), record->maxEndlessEXP);
}

void AchievementMembers(std::string& out, AchievementRecord* record)
{
    if (record == nullptr)
    {
        out += "null";
        return;
    }
    Members members(out);
    Flag(members.Key("isUnlocked"), record->isUnlocked);
    Text(members.Key("unlockTime"), record->unlockTime);
}

void Loadout(std::string& out, UserUnlocks::Loadout* list)
{
    if (list == nullptr)
    {
        out += "null";
        return;
    }
    out += '[';
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        if (i != 0)
            out += ',';
        Number(out, int64_t(list->get_Item(i)));
    }
    out += ']';
}

void Layout(std::string& out, List<LayoutEntry*>* layout)
{
    if (layout == nullptr)
    {
        out += "null";
        return;
    }
    out += '[';
    for (int32_t i = 0; i < layout->get_Count(); ++i)
    {
        if (i != 0)
            out += ',';
        LayoutEntry* entry = layout->get_Item(i);
        if (entry == nullptr)
        {
            out += "null";
            continue;
        }
        Members members(out);
        Number(members.Key("kind"), entry->kind);
        Number(members.Key("row"), entry->row);
        Number(members.Key("column"), entry->column);
        Number(members.Key("linkRow"), entry->linkRow);
        Number(members.Key("linkColumn"), entry->linkColumn);
        Number(members.Key("direction"), entry->direction);
        Number(members.Key("tier"), entry->tier);
    }
    out += ']';
}

// ---- repairing -------------------------------------------------------------------

class Repairs
{
public:
    explicit Repairs(const std::string& document) : m_Document(document) {}
    ~Repairs()
    {
        if (m_Notes.empty())
            return;
        std::string text = "User data '" + m_Document + "' held values out of range, repaired: ";
        for (size_t i = 0; i < m_Notes.size(); ++i)
            text += (i == 0 ? "" : "; ") + m_Notes[i];
        TavroEngine::Debug::LogWarning(String::New(text));
    }
    Repairs(const Repairs&) = delete;
    Repairs& operator=(const Repairs&) = delete;

    void Note(std::string note) { m_Notes.push_back(std::move(note)); }
    int32_t Count() const { return int32_t(m_Notes.size()); }

private:
    const std::string& m_Document;
    std::vector<std::string> m_Notes;
};

template <typename M> void MapPresent(M*& map, Repairs& repairs, const char* name)
{
    if (map != nullptr)
        return;
    map = pravik::New<M>();
    // A named string, copied into the note: g++ 12 at -O1 takes the move of a
    // short temporary for a copy past its end.
    std::string note = name;
    note += " was null, now empty";
    repairs.Note(note);
}

// Null values of a map dropped.
template <typename K, typename V> void DropNulls(Dictionary<K, V>* map, Repairs& repairs, const char* name)
{
    auto* nulls = pravik::New<List<K>>();
    for (auto entry : *map)
    {
        if (entry.value == nullptr)
            nulls->Add(entry.key);
    }
    for (K key : *nulls)
    {
        map->Remove(key);
        repairs.Note(pravik::Joined({"a null record of ", name, " was dropped"}));
    }
}

void NotNegative(int32_t& value, Repairs& repairs, const char* name)
{
    if (value >= 0)
        return;
    repairs.Note(std::string(name) + " " + std::to_string(value) + " became 0");
    value = 0;
}

void StageRecords(UserProgress::StageMap* map, Repairs& repairs, const char* name)
{
    DropNulls(map, repairs, name);
    for (auto entry : *map)
    {
        StageProgress* record = entry.value;
        NotNegative(record->gem, repairs, "a stage's gem");
        NotNegative(record->maxEXP, repairs, "a stage's maxEXP");
        NotNegative(record->clearRuneCount, repairs, "a stage's clearRuneCount");
        NotNegative(record->gemWithRune, repairs, "a stage's gemWithRune");
        NotNegative(record->maxEndlessEXP, repairs, "a stage's maxEndlessEXP");
    }
}

void LoadoutInRange(UserUnlocks* unlocks, bool limited, Repairs& repairs)
{
    const char* name = limited ? "LimitedLoadout" : "Loadout";
    UserUnlocks::Loadout* list = limited ? unlocks->get_LimitedLoadout() : unlocks->get_Loadout();
    if (list == nullptr)
    {
        list = pravik::New<UserUnlocks::Loadout>();
        repairs.Note(std::string(name) + " was null, now empty slots");
    }
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        const int32_t kind = int32_t(list->get_Item(i));
        if (kind >= 0 && kind <= int32_t(TrapType::None))
            continue;
        list->set_Item(i, TrapType::None);
        repairs.Note(std::string(name) + " kind " + std::to_string(kind) + " became 24");
    }
    // The setter fills the list to the slot count.
    if (limited)
        unlocks->set_LimitedLoadout(list);
    else
        unlocks->set_Loadout(list);
}

template <typename K>
void LevelsInRange(UserUpgrades::Levels<K>*& levels, UserUpgrades::Levels<K>* defaults, Repairs& repairs,
                   const char* name)
{
    if (levels == nullptr)
    {
        levels = defaults;
        repairs.Note(std::string(name) + " was null, now every level 1");
        return;
    }
    auto* low = pravik::New<List<K>>();
    for (auto entry : *levels)
    {
        if (entry.value < 1)
            low->Add(entry.key);
    }
    for (K key : *low)
    {
        repairs.Note(pravik::Joined({name, " level ", std::to_string(levels->get_Item(key)), " of ",
                                     std::to_string(int64_t(key)), " became 1"}));
        levels->set_Item(key, 1);
    }
}
} // namespace

void UserDataTexts::AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20)
            {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            }
            else
            {
                out += c;
            }
        }
    }
    out += '"';
}

// ---- the texts -------------------------------------------------------------------

void UserDataTexts::WriteUtf8(UserProgress* progress, std::string& out)
{
    Members members(out);
    Number(members.Key("PreviousTotalExp"), progress->PreviousTotalExp);
    Number(members.Key("TotalExp"), progress->TotalExp);
    Number(members.Key("DataVersion"), progress->DataVersion);
    Number(members.Key("RewardedLevel"), progress->RewardedLevel);
    Number(members.Key("Gems"), progress->Gems);
    Number(members.Key("Reserved"), progress->Reserved);
    Number(members.Key("TutorialStep"), progress->TutorialStep);
    Text(members.Key("LastStageKey"), progress->LastStageKey);
    FlagMap(members.Key("ShownTutorials"), progress->ShownTutorials);
    FlagMap(members.Key("SeenModes"), progress->SeenModes);
    Map(members.Key("StageResults"), progress->StageResults, StageRecord);
    Map(members.Key("Achievements"), progress->Achievements, AchievementMembers);
    Map(members.Key("AltStageResults"), progress->AltStageResults, StageRecord);
}

void UserDataTexts::WriteUtf8(UserUnlocks* unlocks, std::string& out)
{
    Members members(out);
    Number(members.Key("SlotCount"), unlocks->SlotCount);
    Loadout(members.Key("Loadout"), unlocks->get_Loadout());
    Loadout(members.Key("LimitedLoadout"), unlocks->get_LimitedLoadout());
    Number(members.Key("SelectedSpell"), unlocks->SelectedSpell);
    Layout(members.Key("RetryLayout"), unlocks->RetryLayout);
}

void UserDataTexts::WriteUtf8(UserUpgrades* upgrades, std::string& out)
{
    Members members(out);
    LevelMap(members.Key("TrapLevels"), upgrades->TrapLevels);
    LevelMap(members.Key("SpellLevels"), upgrades->SpellLevels);
    LevelMap(members.Key("BonusLevels"), upgrades->BonusLevels);
}

String* UserDataTexts::Write(UserProgress* progress)
{
    std::string out;
    WriteUtf8(pravik::NotNull(progress), out);
    return String::New(out);
}

String* UserDataTexts::Write(UserUnlocks* unlocks)
{
    std::string out;
    WriteUtf8(pravik::NotNull(unlocks), out);
    return String::New(out);
}

String* UserDataTexts::Write(UserUpgrades* upgrades)
{
    std::string out;
    WriteUtf8(pravik::NotNull(upgrades), out);
    return String::New(out);
}

UserProgress* UserDataTexts::ReadProgress(String* text, String* document)
{
    return pravik::JsonText::Deserialize<UserProgress*>(text, document);
}

UserUnlocks* UserDataTexts::ReadUnlocks(String* text, String* document)
{
    return pravik::JsonText::Deserialize<UserUnlocks*>(text, document);
}

UserUpgrades* UserDataTexts::ReadUpgrades(String* text, String* document)
{
    return pravik::JsonText::Deserialize<UserUpgrades*>(text, document);
}

int32_t UserDataTexts::Repair(UserProgress* progress, const std::string& document)
{
    Repairs repairs(document);
    if (progress->LastStageKey == nullptr)
    {
        progress->LastStageKey = String::Empty();
        repairs.Note("LastStageKey was null, now empty");
    }
    MapPresent(progress->ShownTutorials, repairs, "ShownTutorials");
    MapPresent(progress->SeenModes, repairs, "SeenModes");
    MapPresent(progress->StageResults, repairs, "StageResults");
    MapPresent(progress->Achievements, repairs, "Achievements");
    MapPresent(progress->AltStageResults, repairs, "AltStageResults");
    StageRecords(progress->StageResults, repairs, "StageResults");
    StageRecords(progress->AltStageResults, repairs, "AltStageResults");
    DropNulls(progress->Achievements, repairs, "Achievements");
    for (auto entry : *progress->Achievements)
    {
        AchievementRecord* record = entry.value;
        System::DateTime moment{};
        if (AchievementRecord::ParseTime(record->unlockTime, &moment))
        {
            // The older general form is rewritten, without a warning.
            record->unlockTime = AchievementRecord::FormatTime(moment);
            continue;
        }
        repairs.Note("the unlock time of achievement " + std::to_string(entry.key) + " (" +
                     String::ToUtf8(record->unlockTime) + ") did not read, now the smallest time");
        record->unlockTime = AchievementRecord::MinimumTime();
    }
    return repairs.Count();
}

int32_t UserDataTexts::Repair(UserUnlocks* unlocks, const std::string& document)
{
    Repairs repairs(document);
    if (unlocks->SlotCount < 0 || unlocks->SlotCount > UserUnlocks::kMostSlots)
    {
        repairs.Note("SlotCount " + std::to_string(unlocks->SlotCount) + " became 5");
        unlocks->SlotCount = pravik::New<UserUnlocks>()->SlotCount;
    }
    LoadoutInRange(unlocks, false, repairs);
    LoadoutInRange(unlocks, true, repairs);
    if (unlocks->SelectedSpell < 0 || unlocks->SelectedSpell > int32_t(SpellType::None))
    {
        repairs.Note("SelectedSpell " + std::to_string(unlocks->SelectedSpell) + " became 8");
        unlocks->SelectedSpell = int32_t(SpellType::None);
    }
    if (unlocks->RetryLayout != nullptr)
    {
        List<LayoutEntry*>* layout = unlocks->RetryLayout;
        for (int32_t i = layout->get_Count() - 1; i >= 0; --i)
        {
            if (layout->get_Item(i) != nullptr)
                continue;
            layout->RemoveAt(i);
            repairs.Note("a null entry of RetryLayout was dropped");
        }
    }
    // The mode switches are never saved: a start begins with all off.
    if (unlocks->ActiveModes == nullptr)
        unlocks->ActiveModes = UserUnlocks::NewModeMap();
    if (unlocks->StageModes == nullptr)
        unlocks->StageModes = pravik::New<Dictionary<String*, UserUnlocks::ModeMap*>>();
    return repairs.Count();
}

int32_t UserDataTexts::Repair(UserUpgrades* upgrades, const std::string& document)
{
    Repairs repairs(document);
    auto* defaults = pravik::New<UserUpgrades>();
    LevelsInRange(upgrades->TrapLevels, defaults->TrapLevels, repairs, "TrapLevels");
    LevelsInRange(upgrades->SpellLevels, defaults->SpellLevels, repairs, "SpellLevels");
    LevelsInRange(upgrades->BonusLevels, defaults->BonusLevels, repairs, "BonusLevels");
    return repairs.Count();
}

} // namespace game
