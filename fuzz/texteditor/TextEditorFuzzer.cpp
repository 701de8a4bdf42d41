// Reads arbitrary bytes as a script of text-editor steps: each byte pair picks
// an operation, a cursor or anchor write, a typed character, a paste, a text
// replacement or a whole-unit drag. The editor must never crash or raise
// anything but the argument failures of its own checks, and after every step
// both indices must lie within the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/QuietManagedEngine.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "managed/engine/imgui/TextEditor.h"
#include "platform/pravik/Exception.h"
#include "runtime/bindings/imgui/IMGUIBindings.h"

namespace
{
using TavroEngine::TextEditor;
using TavroEngine::TextEditorOperation;

// Characters the word and line rules treat differently: letters, a digit,
// the apostrophe, spaces, a tab, both line breaks, punctuation, a letter of
// another script and both halves of a surrogate pair.
const char16_t kAlphabet[] = {u'a',  u'Z', u'7',      u'\'',     u' ',   u' ',   u'\t',     u'\n',
                              u'\r', u'.', u'\u00e9', u'\u3042', 0xD83D, 0xDE00, u'\u00a0', u'-'};

System::String* TextFrom(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i < size; ++i)
        text.push_back(kAlphabet[data[i] % (sizeof(kAlphabet) / sizeof(kAlphabet[0]))]);
    return System::String::NewUtf16(text.data(), int32_t(text.size()));
}

void CheckIndices(TextEditor* e)
{
    int32_t n = e->get_text()->Length();
    if (e->get_cursorIndex() < 0 || e->get_cursorIndex() > n || e->get_selectIndex() < 0 ||
        e->get_selectIndex() > n)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Started = StartQuietManagedEngine({EngineLibraryStartUp{nullptr, &AddIMGUIBindingTables}});
    if (!s_Started)
        std::abort();
    if (size < 2)
        return 0;
    size_t textLength = data[0] % 32;
    if (textLength > size - 1)
        textLength = size - 1;
    TextEditor* e = pravik::New<TextEditor>();
    e->set_text(TextFrom(data + 1, textLength));
    e->multiline = (data[0] & 0x80) != 0;
    for (size_t i = 1 + textLength; i + 1 < size; i += 2)
    {
        uint8_t what = data[i];
        uint8_t arg = data[i + 1];
        try
        {
            switch (what % 8)
            {
            case 0:
            case 1:
            case 2:
                e->PerformOperation(static_cast<TextEditorOperation>(arg % 50));
                break;
            case 3:
                e->set_cursorIndex(int32_t(arg) - 64);
                break;
            case 4:
                e->set_selectIndex(int32_t(arg) - 64);
                break;
            case 5:
                e->Insert(kAlphabet[arg % (sizeof(kAlphabet) / sizeof(kAlphabet[0]))]);
                break;
            case 6:
                TavroEngine::GUIUtility::set_systemCopyBuffer(
                    TextFrom(data + i, std::min<size_t>(arg % 8, size - i)));
                e->Paste();
                break;
            default:
                e->SetDragWholeUnits(true);
                e->m_DragStartIndex = int32_t(arg % 40) - 4;
                e->SetDragUnit(arg & 1 ? TavroEngine::TextDragUnit::Paragraphs
                                       : TavroEngine::TextDragUnit::Words);
                e->SelectToPosition(TavroEngine::Vector2(0.0f, 0.0f));
                break;
            }
        }
        catch (const pravik::ManagedException&)
        {
            std::abort(); // no step may raise
        }
        CheckIndices(e);
    }
    return 0;
}
