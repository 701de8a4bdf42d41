/*
 * Draws two developer windows with shared helpers that turn fractions of the screen into layout
 * areas. In each GUI pass a window passes its texts through text areas, keeps the edited results,
 * then draws its buttons. A press calls back into the window with the button's label, and the
 * handler works on the kept texts and normally leaves its answer in the output text, which the
 * same pass draws last. The property-list window also keeps its document between presses, so a
 * load has to come before reading, writing or saving.
 */
#include "game/plugins/platform_demos/UtilityTestWindows.h"

#include <cmath>

#include "game/plugins/platform_formats/PlatformJson.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Type.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::GUILayout;
using TavroEngine::Rect;
using TavroEngine::Screen;

pravik::MethodInfo kLayoutAreaMethods[] = {
    PRAVIK_METHOD(GuiLayoutAreas, NormalisedToScreenRect, kStaticMethod),
    PRAVIK_METHOD(GuiLayoutAreas, TextAreaInRect, kStaticMethod),
    PRAVIK_METHOD(GuiLayoutAreas, ButtonGrid, kStaticMethod),
    PRAVIK_METHOD(GuiLayoutAreas, ButtonColumn, kStaticMethod),
};
pravik::FieldInfo kJsonWindowFields[] = {
    PRAVIK_FIELD(JsonTestWindow, InputText, pravik::kFieldPrivate),
    PRAVIK_FIELD(JsonTestWindow, OutputText, pravik::kFieldPrivate),
    PRAVIK_FIELD(JsonTestWindow, Buttons, pravik::kFieldPrivate),
};
pravik::MethodInfo kJsonWindowMethods[] = {
    PRAVIK_CTOR(JsonTestWindow, kPublicMethod),
    PRAVIK_METHOD(JsonTestWindow, OnGUI, kPrivateMethod),
    PRAVIK_METHOD(JsonTestWindow, OnButtonPressed, kPrivateMethod),
};
pravik::FieldInfo kPropertyListWindowFields[] = {
    PRAVIK_FIELD(PropertyListTestWindow, Document, pravik::kFieldPrivate),
    PRAVIK_FIELD(PropertyListTestWindow, InputText, pravik::kFieldPrivate),
    PRAVIK_FIELD(PropertyListTestWindow, KeyPathText, pravik::kFieldPrivate),
    PRAVIK_FIELD(PropertyListTestWindow, OutputText, pravik::kFieldPrivate),
    PRAVIK_FIELD(PropertyListTestWindow, Buttons, pravik::kFieldPrivate),
};
pravik::MethodInfo kPropertyListWindowMethods[] = {
    PRAVIK_CTOR(PropertyListTestWindow, kPublicMethod),
    PRAVIK_METHOD(PropertyListTestWindow, OnGUI, kPrivateMethod),
    PRAVIK_METHOD(PropertyListTestWindow, OnButtonPressed, kPrivateMethod),
};

String* WindowText(const char* text)
{
    return String::New(text);
}

// Compares the characters, not the object, so a label need not be the very string that was added.
// A null label matches nothing.
bool LabelIs(String* label, const char* text)
{
    return label != nullptr && label->EqualsUtf8(text);
}
} // namespace

PRAVIK_DEFINE_CLASS(ButtonPressedCallback, {.image = kGameImage,
                                            .name = "ButtonPressedCallback",
                                            .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(GuiLayoutAreas,
                    {.image = kGameImage, .name = "GuiLayoutAreas", .methods = kLayoutAreaMethods});
PRAVIK_DEFINE_CLASS(JsonTestWindow, {.image = kGameImage,
                                     .name = "JsonTestWindow",
                                     .fields = kJsonWindowFields,
                                     .methods = kJsonWindowMethods});
PRAVIK_DEFINE_CLASS(PropertyListTestWindow, {.image = kGameImage,
                                             .name = "PropertyListTestWindow",
                                             .fields = kPropertyListWindowFields,
                                             .methods = kPropertyListWindowMethods});

// ---- Layout areas -----------------------------------------------------------------------

Rect GuiLayoutAreas::NormalisedToScreenRect(Rect r)
{
    const auto w = static_cast<float>(Screen::get_width());
    const auto h = static_cast<float>(Screen::get_height());
    const float left = r.x * w;
    const float top = r.y * h;
    // Each size is the scaled far edge less the scaled near one. On a 1000 by 500 screen (0.05,
    // 0.45, 0.9, 0.1) gives left 50, top 225, width 950 - 50 = 900 and height 275 - 225 = 50.
    return Rect(left, top, r.get_xMax() * w - left, r.get_yMax() * h - top);
}

// The edit lives only in the returned string: a caller that drops it, as both windows do for their
// output, shows a text that typing does not change.
String* GuiLayoutAreas::TextAreaInRect(String* text, Rect normalised)
{
    Rect area = NormalisedToScreenRect(normalised);
    GUILayout::BeginArea(area);
    // Only the text area depends on the text. The area around it is opened and closed either way,
    // which keeps the layout calls paired.
    if (text != nullptr)
        text = GUILayout::TextArea(
            text, GUILayout::Options::New({GUILayout::Width(area.width), GUILayout::Height(area.height)}));
    GUILayout::EndArea();
    return text;
}

void GuiLayoutAreas::ButtonGrid(Labels* labels, ButtonPressedCallback* pressed, Rect normalised)
{
    Rect area = NormalisedToScreenRect(normalised);
    const auto screenHeight = static_cast<float>(Screen::get_height());
    const float button = screenHeight * kButtonHeight;
    const float gap = screenHeight * kButtonGap;
    // The screen's height cancels out: a rectangle 0.25 high holds 0.25 / (0.05 + 0.01) = 4.17,
    // cut to 4 rows, whatever the resolution.
    const auto rows = static_cast<int32_t>(area.height / (button + gap));
    const int32_t n = pravik::NotNull(labels)->get_Count();
    int32_t columns = 0;
    // Rounds up, so a partly filled column still counts: 5 labels in 4 rows need (5 + 4 - 1) / 4 =
    // 2 columns. The test keeps a rectangle too low for one row from dividing by zero.
    if (rows > 0)
        columns = (n + rows - 1) / rows;
    else if (n > 0)
        columns = 1;
    GUILayout::BeginArea(area);
    GUILayout::BeginHorizontal(nullptr);
    // Column k starts at label k * rows, so labels run down a column before the next one begins:
    // with 4 rows the columns start at 0 and 4.
    for (int32_t k = 0; k < columns; ++k)
        ButtonColumn(labels, pressed, k * rows, rows, GUILayout::Options::New({GUILayout::Height(button)}));
    GUILayout::EndHorizontal();
    GUILayout::EndArea();
}

void GuiLayoutAreas::ButtonColumn(Labels* labels, ButtonPressedCallback* pressed, int32_t first,
                                  int32_t count, GUILayout::Options* options)
{
    GUILayout::BeginVertical(nullptr);
    // The second bound ends a short last column: from 4 with a count of 4, a list of 5 labels
    // gives one button.
    for (int32_t i = first; i < first + count && i < labels->get_Count(); ++i)
    {
        String* label = pravik::As<String>(labels->get_Item(i));
        // One space before each button and one after the last share the spare height evenly.
        GUILayout::ExpandingSpace();
        // The button is the first operand because the call also draws it; with the callback tested
        // first, a grid without one would show no buttons.
        if (GUILayout::Button(label, options) && pressed != nullptr)
            pressed->Invoke(label);
    }
    GUILayout::ExpandingSpace();
    GUILayout::EndVertical();
}

// ---- The JSON window ----------------------------------------------------------------------

void JsonTestWindow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Neither text may start as null: TextAreaInRect draws nothing for null, and there would be no
    // field to type into.
    InputText = String::Empty();
    OutputText = String::Empty();
    Buttons = pravik::New<GuiLayoutAreas::Labels>();
    Buttons->Add(WindowText(kParseLabel));
}

void JsonTestWindow::OnGUI()
{
    // The three rectangles meet at 0.45 and 0.55 of the height, so resizing one means moving its
    // neighbours.
    InputText = GuiLayoutAreas::TextAreaInRect(InputText, Rect(0.05f, 0.01f, 0.9f, 0.44f));
    GuiLayoutAreas::ButtonGrid(
        Buttons, pravik::NewDelegate<ButtonPressedCallback, &JsonTestWindow::OnButtonPressed>(this),
        Rect(0.05f, 0.45f, 0.9f, 0.1f));
    GuiLayoutAreas::TextAreaInRect(OutputText, Rect(0.05f, 0.55f, 0.9f, 0.44f));
}

// The label goes unread because this window has a single button; a second one would need a test
// here.
void JsonTestWindow::OnButtonPressed(String*)
{
    int32_t errorIndex = 0;
    pravik::Object* result = PlatformJson::Deserialize(InputText, errorIndex);
    // The index decides, not the result, since a null result can also be a valid value.
    if (errorIndex == -1)
    {
        // The literal null reads whole too: it has no type to name.
        String* type = result != nullptr ? pravik::GetType(result)->get_Name() : WindowText(kNullTypeName);
        OutputText =
            String::Concat(String::Concat(WindowText(kResultPrefix), PlatformJson::Serialize(result)),
                           String::Concat(WindowText(kTypeSeparator), type));
        return;
    }
    // An index equal to the length is allowed and gives an empty rest; one beyond it would make
    // Substring raise. For the input "[1 x" and index 3 the output is "Error at 3: x".
    String* rest = InputText != nullptr && errorIndex >= 0 && errorIndex <= InputText->Length()
                       ? InputText->Substring(errorIndex)
                       : String::Empty();
    OutputText = String::Concat(String::Concat(WindowText(kErrorPrefix), String::Format("{0}", errorIndex)),
                                String::Concat(WindowText(kErrorSeparator), rest));
}

// ---- The property-list window ---------------------------------------------------------------

void PropertyListTestWindow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    InputText = WindowText(kInitialInput);
    KeyPathText = WindowText(kInitialKeyPath);
    OutputText = WindowText(kInitialOutput);
    Buttons = pravik::New<GuiLayoutAreas::Labels>();
    // The order here is the order on screen: the grid's height holds four rows, so Save stands
    // alone in the second column.
    for (const char* label : {kLoadFileLabel, kLoadTextLabel, kReadLabel, kWriteLabel, kSaveLabel})
        Buttons->Add(WindowText(label));
}

void PropertyListTestWindow::OnGUI()
{
    InputText = GuiLayoutAreas::TextAreaInRect(InputText, Rect(0.05f, 0.01f, 0.9f, 0.39f));
    KeyPathText = GuiLayoutAreas::TextAreaInRect(KeyPathText, Rect(0.05f, 0.40f, 0.9f, 0.05f));
    GuiLayoutAreas::ButtonGrid(
        Buttons, pravik::NewDelegate<ButtonPressedCallback, &PropertyListTestWindow::OnButtonPressed>(this),
        Rect(0.05f, 0.45f, 0.9f, 0.25f));
    GuiLayoutAreas::TextAreaInRect(OutputText, Rect(0.05f, 0.7f, 0.9f, 0.29f));
}

// Without a document, null is serialised in place of its values, so a load that yields none can
// still be shown.
String* PropertyListTestWindow::DocumentText()
{
    pravik::Object* values =
        Document != nullptr ? static_cast<pravik::Object*>(Document->get_Values()) : nullptr;
    return String::Concat(WindowText(kDocumentPrefix), PlatformJson::Serialize(values));
}

void PropertyListTestWindow::OnButtonPressed(String* label)
{
    // The input box serves as file path, property-list text, value to write or path to save to,
    // depending on the button. Reading a key path is the one action that ignores it.
    const bool noInput = String::IsNullOrEmpty(InputText);
    if (LabelIs(label, kLoadFileLabel) || LabelIs(label, kLoadTextLabel))
    {
        if (noInput)
        {
            OutputText = WindowText(kMissingInput);
            return;
        }
        // The result replaces the earlier document even if it is null, after which the other
        // buttons ask for a load again.
        Document = LabelIs(label, kLoadFileLabel) ? PropertyList::LoadFromFile(InputText)
                                                  : PropertyList::LoadFromText(InputText);
        OutputText = DocumentText();
        return;
    }
    // An unknown label leaves before the document test, so it cannot change the output.
    if (!LabelIs(label, kReadLabel) && !LabelIs(label, kWriteLabel) && !LabelIs(label, kSaveLabel))
        return;
    if (Document == nullptr)
    {
        OutputText = WindowText(kNoDocument);
        return;
    }
    // Handled ahead of the input test below, because a read needs just the key path.
    if (LabelIs(label, kReadLabel))
    {
        String* value = PlatformJson::Serialize(Document->GetKeyPathValue(KeyPathText));
        OutputText = String::Concat(String::Concat(WindowText(kValuePrefix), KeyPathText),
                                    String::Concat(WindowText(kValueSeparator), value));
        return;
    }
    if (noInput)
    {
        OutputText = WindowText(LabelIs(label, kWriteLabel) ? kMissingValue : kMissingPath);
        return;
    }
    if (LabelIs(label, kWriteLabel))
    {
        // Input that reads as JSON is stored as the value it describes, so 42 is written as a
        // number. Input that gives null is stored as the typed string, which includes the literal
        // null.
        pravik::Object* value = PlatformJson::Deserialize(InputText);
        Document->AddValue(KeyPathText, value != nullptr ? value : InputText);
        OutputText = DocumentText();
        return;
    }
    // Only Save gets this far, with a document and a path both present. The output text stays as
    // it was.
    Document->Save(InputText);
}

} // namespace game
