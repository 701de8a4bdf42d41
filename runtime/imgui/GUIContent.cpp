/*
 * Copies a managed GUI content object into a native record, reading its fields at fixed byte
 * offsets. Both wrappers go through ConvertGUIContentInto and return a reference to one static
 * record each, so a result holds only until the next call of the same wrapper.
 */
#include "runtime/imgui/GUIContent.h"

#include "platform/pravik/Pravik.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/imgui/GUIStyleDrawing.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
// The managed content's fields after the object header: text, image, tooltip.
constexpr size_t kTextOffset = 16;
constexpr size_t kImageOffset = 24;
constexpr size_t kTooltipOffset = 32;

ScriptingObjectPtr FieldAt(ScriptingObjectPtr object, size_t offset)
{
    return *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(object) + offset);
}

void CopyString(ScriptingObjectPtr string, std::u16string& out)
{
    // The records are reused, so clearing first keeps a null string from leaving the previous
    // call's text behind.
    out.clear();
    if (string == nullptr)
        return;
    PravikString* managed = reinterpret_cast<PravikString*>(string);
    out.assign(pravik_string_chars(managed), size_t(pravik_string_length(managed)));
}

GUIContent g_Content;
GUIContent g_SecondaryContent;
} // namespace

void ConvertGUIContentInto(ScriptingObjectPtr managedContent, GUIContent& out)
{
    if (managedContent == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        out.Clear();
        return;
    }
    CopyString(FieldAt(managedContent, kTextOffset), out.text);
    CopyString(FieldAt(managedContent, kTooltipOffset), out.tooltip);
    const int32_t image = ScriptingObjectGetInstanceID(FieldAt(managedContent, kImageOffset));
    // An ID that resolves to no texture is stored as 0, so drawing code has one value to test for
    // no image.
    out.image = ResolveGUITexture(image) != nullptr ? image : 0;
}

GUIContent& ConvertGUIContent(ScriptingObjectPtr managedContent)
{
    ConvertGUIContentInto(managedContent, g_Content);
    return g_Content;
}

GUIContent& ConvertGUIContentSecondary(ScriptingObjectPtr managedContent)
{
    ConvertGUIContentInto(managedContent, g_SecondaryContent);
    return g_SecondaryContent;
}
