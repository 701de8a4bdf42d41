#pragma once

#include <cstdint>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingTypes.h"

struct ColorRGBAf;
struct Rectf;

// The natives of the managed Font and TextGenerator classes. They sit above
// the text module they call, so they are a library of their own; its start-up
// adds their table before the managed runtime registers every binding.
EngineLibraryStartUp TextBindingsStartUp();
void AddTextBindingTables();

// The natives, for the tests that call them as managed code would.
ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self);
int32_t Font_HasCharacter(ScriptingObjectPtr self, uint16_t character);
int32_t Font_get_dynamic(ScriptingObjectPtr self);
int32_t Font_get_fontSize(ScriptingObjectPtr self);
void TextGenerator_Init(ScriptingObjectPtr self);
void TextGenerator_Dispose_cpp(ScriptingObjectPtr self);
int32_t TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font, const ColorRGBAf* color,
    int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style, int32_t richText,
    int32_t resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
    int32_t verticalOverflow, int32_t horizontalOverflow, int32_t updateBounds, int32_t anchor,
    float extentsX, float extentsY, float pivotX, float pivotY, int32_t generateOutOfBounds,
    int32_t alignByGeometry);
void TextGenerator_INTERNAL_get_rectExtents(ScriptingObjectPtr self, Rectf* out);
int32_t TextGenerator_get_vertexCount(ScriptingObjectPtr self);
void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list);
int32_t TextGenerator_get_characterCount(ScriptingObjectPtr self);
void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list);
int32_t TextGenerator_get_lineCount(ScriptingObjectPtr self);
void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list);

// The native generator a managed generator holds (its first field), or null.
class NativeTextGenerator;
NativeTextGenerator* GetNativeTextGenerator(ScriptingObjectPtr self);
