#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// Class and method lookups by name. The assembly argument names where the
// class is expected (the messages quote it) but does not narrow the search
// (ScriptingFindClass). The "OrLog" forms report what is missing as an error.

ScriptingClassPtr ScriptingFindClassByName(const char* assembly, const char* nameSpace, const char* name);
// Reports "Unable to find type [assembly]namespace.name" when absent.
ScriptingClassPtr ScriptingFindClassOrLog(const char* assembly, const char* nameSpace, const char* name);
// The class, then its method with any parameter count (base classes too).
ScriptingMethodPtr ScriptingFindMethodByNames(const char* assembly, const char* nameSpace,
                                              const char* className, const char* methodName);
// Reports "Unable to find method method in [assembly]namespace.class" when
// the class or the method is absent.
ScriptingMethodPtr ScriptingFindMethodOrLog(const char* assembly, const char* nameSpace,
                                            const char* className, const char* methodName);
// Any parameter count, base classes searched unless flags hold
// kScriptingMethodNoBaseClasses; null for a null class.
ScriptingMethodPtr ScriptingFindMethodInHierarchy(ScriptingClassPtr klass, const char* name, int flags);
// The class's own methods, then each base's, stopping before stopClass.
ScriptingMethodPtr ScriptingFindMethodBelow(const char* name, ScriptingClassPtr klass,
                                            ScriptingClassPtr stopClass);
// Moves up past open generic definitions, never past stopClass.
ScriptingClassPtr ScriptingSkipGenericBases(ScriptingClassPtr klass, ScriptingClassPtr stopClass);
