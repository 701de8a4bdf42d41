#pragma once
// Two windows a developer can place in a scene to try the plug-ins' text
// utilities on a device: JsonTestWindow parses JSON typed into a text area,
// PropertyListTestWindow loads, queries, edits and saves a property list;
// GuiLayoutAreas holds the layout helpers they share. Rectangles given to
// the helpers are fractions of the screen, from its top left.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform_formats/PropertyList.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/imgui/GUILayout.h"
#include "managed/engine/math/Rect.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class ButtonPressedCallback final : public pravik::DelegateOf<void(System::String*)>
{
    PRAVIK_OBJECT(ButtonPressedCallback, pravik::DelegateOf<void(System::String*)>)
};

class GuiLayoutAreas final : public pravik::Object
{
    PRAVIK_OBJECT(GuiLayoutAreas, pravik::Object)
public:
    using Labels = System::Collections::Generic::List<pravik::Object*>;

    static TavroEngine::Rect NormalisedToScreenRect(TavroEngine::Rect normalised);
    // A text area filling the rectangle: the text as edited, or none (and
    // nothing drawn) for none.
    static System::String* TextAreaInRect(System::String* text, TavroEngine::Rect normalised);
    // The labels as buttons in columns of as many as the rectangle's height
    // holds; a pressed one goes to the callback.
    static void ButtonGrid(Labels* labels, ButtonPressedCallback* pressed, TavroEngine::Rect normalised);
    static void ButtonColumn(Labels* labels, ButtonPressedCallback* pressed, int32_t first, int32_t count,
                             TavroEngine::GUILayout::Options* options);

    // Shares of the screen's height a grid button and the gap after it take.
    static constexpr float kButtonHeight = 0.05f;
    static constexpr float kButtonGap = 0.01f;
};

class JsonTestWindow final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(JsonTestWindow, TavroEngine::PravikBehaviour)
public:
    void Ctor();
    void OnGUI();
    void OnButtonPressed(System::String* label);

    static constexpr const char* kParseLabel = "Parse";
    static constexpr const char* kResultPrefix = "Parsed: ";
    static constexpr const char* kTypeSeparator = "\nType: ";
    static constexpr const char* kErrorPrefix = "Error at ";
    static constexpr const char* kErrorSeparator = ": ";
    static constexpr const char* kNullTypeName = "null";

    System::String* InputText;
    System::String* OutputText;
    GuiLayoutAreas::Labels* Buttons;
};

class PropertyListTestWindow final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PropertyListTestWindow, TavroEngine::PravikBehaviour)
public:
    void Ctor();
    void OnGUI();
    void OnButtonPressed(System::String* label);

    static constexpr const char* kLoadFileLabel = "Load file";
    static constexpr const char* kLoadTextLabel = "Load text";
    static constexpr const char* kReadLabel = "Read key path";
    static constexpr const char* kWriteLabel = "Write key path";
    static constexpr const char* kSaveLabel = "Save";
    static constexpr const char* kInitialInput = "Path, property-list text or value";
    static constexpr const char* kInitialKeyPath = "key/path";
    static constexpr const char* kInitialOutput = "Output";
    static constexpr const char* kDocumentPrefix = "Document: ";
    static constexpr const char* kValuePrefix = "Value at ";
    static constexpr const char* kValueSeparator = ": ";
    static constexpr const char* kMissingInput = "Type a file path or a property-list text first.";
    static constexpr const char* kNoDocument = "Load a document first.";
    static constexpr const char* kMissingValue = "Type the value to write first.";
    static constexpr const char* kMissingPath = "Type the file path to save to first.";

    PropertyList* Document;
    System::String* InputText;
    System::String* KeyPathText;
    System::String* OutputText;
    GuiLayoutAreas::Labels* Buttons;

private:
    System::String* DocumentText();
};

} // namespace game
