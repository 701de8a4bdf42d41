// Reads arbitrary bytes as one of the three saved player-data texts (the
// first byte picks progress, unlocks or upgrades). Each must read or raise
// JsonTextException, never crash or raise anything else; a text that reads
// is repaired, and then its written form must read back to the same text, and
// every query the game makes of it must answer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserDataTexts.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/json/JsonText.h"

namespace
{
using game::UserDataTexts;

// Written, read again and written: the same text.
template <typename T, typename Read> void RoundTrip(T* object, Read read)
{
    std::string first;
    UserDataTexts::WriteUtf8(object, first);
    T* again = read(System::String::New(first), nullptr);
    if (again == nullptr)
        std::abort();
    std::string second;
    UserDataTexts::WriteUtf8(again, second);
    if (first != second)
        std::abort();
}

void Query(game::UserProgress* progress)
{
    progress->GetPlayerLevel();
    progress->GetEarnedGems();
    progress->SumBestExp();
    progress->SumClearRuneCounts();
    progress->RecordStageResult(System::String::New("fuzz"), 3, 100, 1, false);
    progress->RecordAltStageResult(System::String::New("fuzz"), 3, 100, 1, true);
    progress->IsTutorialPending(1);
    progress->IsModeSeen(1);
}

void Query(game::UserUnlocks* unlocks)
{
    unlocks->GetSlotCount();
    unlocks->AddToLoadout(game::TrapType::Spikes);
    unlocks->RemoveFromLoadout(game::TrapType::Spikes);
    unlocks->GetExpMultiplier(); // every mode starts off
}

void Query(game::UserUpgrades* upgrades)
{
    for (int32_t kind = 0; kind < game::kTrapTypeCount; ++kind)
        upgrades->GetUpgradeLevel(game::TrapType(kind));
    upgrades->GetSpentGems();
}

template <typename T, typename Read> void Check(System::String* text, Read read)
{
    T* object = read(text, System::String::New("fuzz"));
    if (object == nullptr)
        return;
    UserDataTexts::Repair(object, "fuzz");
    RoundTrip(object, read);
    Query(object);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    if (size == 0)
        return 0;
    System::String* text = System::String::New(reinterpret_cast<const char*>(data) + 1, size - 1);
    try
    {
        switch (data[0] % 3)
        {
        case 0:
            Check<game::UserProgress>(text, &UserDataTexts::ReadProgress);
            break;
        case 1:
            Check<game::UserUnlocks>(text, &UserDataTexts::ReadUnlocks);
            break;
        default:
            Check<game::UserUpgrades>(text, &UserDataTexts::ReadUpgrades);
            break;
        }
    }
    catch (const pravik::ManagedException& e)
    {
        if (e.As<pravik::JsonTextException>() == nullptr)
            std::abort();
    }
    return 0;
}
