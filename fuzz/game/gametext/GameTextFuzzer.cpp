// Reads arbitrary bytes as the game's stored texts: the text table asset
// (language -> key -> text) and the stored key bindings. Each must give its
// value or null with the fault logged, never crash or raise; a table that
// reads is then looked up and formatted through like a shown text.
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/player/KeyBindingSet.h"
#include "game/text/TextLocalizer.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    using game::TextLocalizer;
    System::String* text = System::String::New(reinterpret_cast<const char*>(data), size);
    try
    {
        game::KeyBindingSet* keys = game::KeyBindingSet::FromJson(text);
        if (keys != nullptr)
        {
            for (int32_t kind = 0; kind < game::KeyBindingSet::kKindCount; ++kind)
                keys->GetKey(kind, 0);
            keys->IsBound(32);
            keys->Clone()->ToJson();
        }
        if (auto* tables = TextLocalizer::ParseTables(text))
        {
            for (auto language : *tables)
            {
                if (language.value == nullptr)
                    continue;
                TextLocalizer::loaded = true;
                TextLocalizer::currentTable = language.value;
                for (auto entry : *language.value)
                    TextLocalizer::Format(entry.key, pravik::Box<int32_t>(1), entry.value);
            }
            TextLocalizer::ResetForNewRun();
        }
    }
    catch (const pravik::ManagedException&)
    {
        std::abort();
    }
    return 0;
}
