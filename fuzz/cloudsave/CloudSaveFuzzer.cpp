// Reads arbitrary bytes as a cloud slot's text: it reads as a record or is
// refused, and a record's three texts stage together or not at all, never a
// crash or an exception.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/player/CloudSaveManager.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/json/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    System::String* text = System::String::New(reinterpret_cast<const char*>(data), size);
    System::String* source = System::String::New("fuzz");
    // A slot text must read as a record or be refused; a record is staged
    // whole or not at all. Nothing may raise.
    game::CloudSaveRecord* record = game::CloudSaveManager::ParseRecord(text, source);
    const bool staged = game::CloudSaveManager::StageRecord(record, source);
    const bool any = game::CloudSaveManager::get_ImportedProgress() != nullptr ||
                     game::CloudSaveManager::get_ImportedUnlocks() != nullptr ||
                     game::CloudSaveManager::get_ImportedUpgrades() != nullptr;
    const bool all = game::CloudSaveManager::get_ImportedProgress() != nullptr &&
                     game::CloudSaveManager::get_ImportedUnlocks() != nullptr &&
                     game::CloudSaveManager::get_ImportedUpgrades() != nullptr;
    if (staged != all || any != all)
        std::abort();
    return 0;
}
