/*
 * Copies the platform's font record into the engine's form, turning its flags into 0 or 1; a
 * failed lookup returns the untouched defaults.
 */
#include "platform-ios/SystemFontInfo.h"

#include "platform/uikit/UIKitFontLookup.h"

SystemFontInfo FindSystemFont(const char* familyName, bool bold, bool italic)
{
    SystemFontInfo info;
    SystemFontRecord record;
    if (!FindSystemFontFile(familyName, bold, italic, record))
        return info;
    info.name = record.fontName;
    info.family = record.familyName;
    info.style = record.styleName;
    info.path = record.filePath;
    info.bold = record.bold ? 1 : 0;
    info.italic = record.italic ? 1 : 0;
    return info;
}
