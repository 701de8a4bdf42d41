#pragma once

#include "runtime/scripting/ScriptingTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class PravikScriptCache;

// The script's own fields of a behaviour's managed instance, transferred after
// the behaviour's fields. The cache is the script class's record (null when
// the behaviour has none); each call builds the class's commands for its
// transfer variant and runs them against the instance.
void TransferScriptFieldsWrite(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance,
                               ScriptingClassPtr scriptClass, PravikScriptCache* cache);
void TransferScriptFieldsRead(BinaryReadTransfer& transfer, ScriptingObjectPtr instance,
                              ScriptingClassPtr scriptClass, PravikScriptCache* cache);
