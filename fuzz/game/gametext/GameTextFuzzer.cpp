// Reads arbitrary bytes as the game's stored texts: the text table asset
// (language -> key -> text) and the stored key bindings. Each must give its
// value or null with the fault logged, never crash or raise; a table that
// reads is then looked up and formatted through like a shown text.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "game/player/KeyBindingSet.h"
#include "game/text/TextLocalizer.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Exception.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

bool Start()
{
    SetConsoleOutputHook(&Quiet);
    SetLogMessageCallback(&QuietReport);
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                                                     ManagedRuntimeStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    return StartEngine(options);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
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
