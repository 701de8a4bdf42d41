#pragma once

#include <cstdint>
#include <string>

#include "runtime/scripting/ScriptingTypes.h"

// A control's content as the native GUI draws and measures it, converted from
// the managed GUIContent before each call: owned UTF-16 copies of the text and
// tooltip, and the image's instance ID (0 when none or not a live texture).
struct GUIContent
{
    std::u16string text;
    std::u16string tooltip;
    int32_t image = 0;

    void Clear()
    {
        text.clear();
        tooltip.clear();
        image = 0;
    }
};

// The managed content converted into the shared record (the prefix-label
// drawing has a second one, so that a caller's converted content stays
// intact). A null content logs "GUIContent is null. Use GUIContent.none." and
// converts as empty.
GUIContent& ConvertGUIContent(ScriptingObjectPtr managedContent);
GUIContent& ConvertGUIContentSecondary(ScriptingObjectPtr managedContent);
void ConvertGUIContentInto(ScriptingObjectPtr managedContent, GUIContent& out);
