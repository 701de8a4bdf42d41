#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// The managed classes and methods the text natives and the font atlas use,
// looked up once in "TavroEngine.dll" and again whenever the managed classes
// are rebuilt.
struct TextScriptingCache
{
    ScriptingClassPtr characterInfo = nullptr;
    ScriptingMethodHandle invokeTextureRebuilt;
    ScriptingClassPtr textGenerator = nullptr;
    ScriptingClassPtr uiCharInfo = nullptr;
    ScriptingClassPtr uiLineInfo = nullptr;
    ScriptingClassPtr uiVertex = nullptr;
};

// Set up on first use.
TextScriptingCache& GetTextScriptingCache();
