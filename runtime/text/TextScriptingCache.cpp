/*
 * Keeps one table of managed class and method handles for the text code, built when it is first
 * asked for. The getter fills it through SetUpCache and hands that function and FreeCache to the
 * scripting class setup callbacks, so the same pair can refill or drop the table later.
 */
#include "runtime/text/TextScriptingCache.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "runtime/scripting/ScriptingManager.h"

namespace
{
constexpr const char* kAssembly = "TavroEngine.dll";
constexpr const char* kNamespace = "TavroEngine";

TextScriptingCache* g_TextScriptingCache = nullptr;
bool g_TextCacheCallbacksRegistered = false;

void FreeCache()
{
    TavroDelete(g_TextScriptingCache, kMemFont);
    g_TextScriptingCache = nullptr;
}

void SetUpCache()
{
    // An existing table is refilled in place, so a repeated setup without FreeCache in between
    // keeps references from GetTextScriptingCache pointing at the same object.
    if (g_TextScriptingCache == nullptr)
        g_TextScriptingCache = TavroNew<TextScriptingCache>(kMemFont);
    TextScriptingCache& cache = *g_TextScriptingCache;
    cache.characterInfo = ScriptingFindClassByName(kAssembly, kNamespace, "CharacterInfo");
    // Without a script manager no script assembly is loaded, and a missing
    // method is nothing to report.
    cache.invokeTextureRebuilt = ScriptingMethodHandle(
        GetScriptingManagerPtr() != nullptr
            ? ScriptingFindMethodOrLog(kAssembly, kNamespace, "Font", "InvokeTextureRebuilt_Internal")
            : ScriptingFindMethodByNames(kAssembly, kNamespace, "Font", "InvokeTextureRebuilt_Internal"));
    cache.textGenerator = ScriptingFindClassByName(kAssembly, kNamespace, "TextGenerator");
    cache.uiCharInfo = ScriptingFindClassByName(kAssembly, kNamespace, "UICharInfo");
    cache.uiLineInfo = ScriptingFindClassByName(kAssembly, kNamespace, "UILineInfo");
    cache.uiVertex = ScriptingFindClassByName(kAssembly, kNamespace, "UIVertex");
}
} // namespace

TextScriptingCache& GetTextScriptingCache()
{
    if (g_TextScriptingCache == nullptr)
    {
        SetUpCache();
        // The flag outlives FreeCache: a table freed and then asked for again is rebuilt here
        // without registering the callbacks a second time.
        if (!g_TextCacheCallbacksRegistered)
        {
            g_TextCacheCallbacksRegistered = true;
            RegisterScriptingClassSetupCallbacks(&SetUpCache, &FreeCache);
        }
    }
    return *g_TextScriptingCache;
}
