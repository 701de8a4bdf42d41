#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// The core-library classes and methods every part of the bridge uses, looked
// up once when the script manager loads (logged when missing, null then) and
// read-only afterwards.
struct CoreScriptingClasses
{
    ScriptingImagePtr engineImage = nullptr; // the image of the managed TavroEngine.Object
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr ienumerator = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uint16 = nullptr;
    ScriptingClassPtr uint32 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr hashtable = nullptr;
    ScriptingClassPtr arrayList = nullptr;
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr idictionary = nullptr;
    ScriptingClassPtr ilist = nullptr;
    ScriptingClassPtr byteClass = nullptr;
    ScriptingClassPtr charClass = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr single = nullptr;
    ScriptingClassPtr singleArray = nullptr; // one-dimensional System.Single[]
    ScriptingClassPtr doubleClass = nullptr;
    ScriptingMethodHandle ienumeratorMoveNext;
    ScriptingMethodHandle ienumeratorGetCurrent;
    ScriptingMethodHandle idisposableDispose;
};

// Modules that look managed classes up by name register a pair here: the
// setup runs each time the script manager loads (in registration order), the
// clean-up is kept for a shutdown that the player never runs. At most 64 pairs.
using ScriptingClassSetupFunction = void (*)();
void RegisterScriptingClassSetupCallbacks(ScriptingClassSetupFunction setup,
                                          ScriptingClassSetupFunction cleanup);
void RunScriptingClassSetupCallbacks();
void RunScriptingClassCleanupCallbacks();
