/*
 * Gives engine start-up a record through which the text library registers its Font class
 * implementation.
 */
#include "runtime/text/TextLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/text/Font.h"

void RegisterTextClasses()
{
    RegisterClassImplementations<TextRenderingPrivate::Font>();
}

EngineLibraryStartUp TextStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kText, &RegisterTextClasses, nullptr};
}
