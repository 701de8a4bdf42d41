#pragma once

#include "runtime/scripting/ScriptingTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class PravikScriptCache;
class ReferenceRemapTransfer;
class SwappedReadTransfer;
class TolerantReadTransfer;
class TypeTreeBuildTransfer;

// The script's own fields of a behaviour's managed instance, transferred after
// the behaviour's fields. The cache is the script class's record (null when
// the behaviour has none): its command lists are built on first use and kept;
// without one, and always for the byte-swapped read, each call builds the
// class's commands for its variant and runs them against the instance.
void TransferScriptFieldsWrite(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance,
                               ScriptingClassPtr scriptClass, PravikScriptCache* cache);
void TransferScriptFieldsRead(BinaryReadTransfer& transfer, ScriptingObjectPtr instance,
                              ScriptingClassPtr scriptClass, PravikScriptCache* cache);
void TransferScriptFieldsRemap(ReferenceRemapTransfer& transfer, ScriptingObjectPtr instance,
                               ScriptingClassPtr scriptClass, PravikScriptCache* cache);
void TransferScriptFieldsTypeTree(TypeTreeBuildTransfer& transfer, ScriptingObjectPtr instance,
                                  ScriptingClassPtr scriptClass, PravikScriptCache* cache);
void TransferScriptFieldsSwappedRead(SwappedReadTransfer& transfer, ScriptingObjectPtr instance,
                                     ScriptingClassPtr scriptClass, PravikScriptCache* cache);
void TransferScriptFieldsTolerantRead(TolerantReadTransfer& transfer, ScriptingObjectPtr instance,
                                      ScriptingClassPtr scriptClass, PravikScriptCache* cache);
