/*
 * Resolves managed classes and methods by name for native callers, answering null when something
 * is missing. The logging forms wrap the silent ones and add a single error, while the hierarchy
 * helpers walk parent links up to a limit the caller sets. No result is cached here, so each call
 * searches again.
 */
#include "runtime/scripting/ScriptingLookups.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/scripting/ScriptingApi.h"

ScriptingClassPtr ScriptingFindClassByName(const char* assembly, const char* nameSpace, const char* name)
{
    return ScriptingFindClass(assembly, nameSpace, name);
}

ScriptingClassPtr ScriptingFindClassOrLog(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = ScriptingFindClass(assembly, nameSpace, name);
    if (klass == nullptr)
        ErrorFormat("Unable to find type [%s]%s.%s", assembly, nameSpace, name);
    return klass;
}

ScriptingMethodPtr ScriptingFindMethodByNames(const char* assembly, const char* nameSpace,
                                              const char* className, const char* methodName)
{
    ScriptingClassPtr klass = ScriptingFindClass(assembly, nameSpace, className);
    // The -1 accepts any parameter count, so the name alone decides between overloads.
    return klass != nullptr ? ScriptingFindMethod(klass, methodName, -1) : nullptr;
}

ScriptingMethodPtr ScriptingFindMethodOrLog(const char* assembly, const char* nameSpace,
                                            const char* className, const char* methodName)
{
    ScriptingMethodPtr method = ScriptingFindMethodByNames(assembly, nameSpace, className, methodName);
    // A missing class and a missing method give the same message, such as "Unable to find method
    // Dispose in [mscorlib.dll]System.IDisposable".
    if (method == nullptr)
        ErrorFormat("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className);
    return method;
}

ScriptingMethodPtr ScriptingFindMethodInHierarchy(ScriptingClassPtr klass, const char* name, int flags)
{
    return klass != nullptr ? ScriptingFindMethodWithFlags(klass, name, -1, flags) : nullptr;
}

ScriptingMethodPtr ScriptingFindMethodBelow(const char* name, ScriptingClassPtr klass,
                                            ScriptingClassPtr stopClass)
{
    for (ScriptingClassPtr current = klass; current != nullptr && current != stopClass;
         current = ScriptingClassGetParent(current))
    {
        // Base classes are excluded because the loop visits them itself; a search that climbed on
        // its own could return a method of stopClass. With C deriving from B and B from stopClass
        // A, C and B are searched and A is not. A null stopClass means the whole chain.
        if (ScriptingMethodPtr method =
                ScriptingFindMethodWithFlags(current, name, -1, kScriptingMethodNoBaseClasses))
            return method;
    }
    return nullptr;
}

ScriptingClassPtr ScriptingSkipGenericBases(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // The stop test comes before the generic test, so stopClass is returned even if it is generic.
    // A class that is not generic comes back unchanged.
    while (klass != nullptr && klass != stopClass && ScriptingClassIsGeneric(klass))
        klass = ScriptingClassGetParent(klass);
    return klass;
}
