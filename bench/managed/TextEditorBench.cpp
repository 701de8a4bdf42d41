// The text editor's word moves over a 100,000-character text against a flat
// scan for the same word ends with the same character classes, and its key
// handling (the binding table looked up by event) against a switch on the
// key code doing the same operations, on the bridge's own natives.
#include "bench/support/BenchMain.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/TextEditor.h"
#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using namespace TavroEngine;

constexpr int kTextLength = 100000;
// Words average about 5.5 letters plus a separator, so the text holds roughly 15,000 of them. That
// leaves 10,000 moves well short of the end, where a move would have nothing left to scan.
constexpr int kWordMoves = 10000;
constexpr int kKeyEvents = 10000;

// Kept reachable by the collector through these statics.
TextEditor* g_Editor = nullptr;
pravik::Array<Event*>* g_Keys = nullptr;
std::u16string g_Text;

// Words of two to nine letters, with spaces, apostrophes and punctuation
// between them.
std::u16string MakeText()
{
    std::u16string text;
    // A fixed seed, so every run measures the same text.
    uint32_t seed = 12345;
    while (text.size() < size_t(kTextLength))
    {
        // Unsigned arithmetic wraps on overflow, which this generator relies on.
        seed = seed * 1103515245u + 12345u;
        int letters = 2 + int(seed >> 16) % 8;
        // One seed serves the whole word: letter i is taken from the seed shifted by i + 3, which
        // is at most 11 for the ninth letter.
        for (int i = 0; i < letters; ++i)
            text.push_back(char16_t(u'a' + (seed >> (i + 3)) % 26));
        // The top byte decides. Multiples of 11 give a comma, other multiples of 13 an apostrophe,
        // and the rest a space: 22 gives a comma, 26 an apostrophe and 27 a space.
        text.push_back((seed >> 24) % 11 == 0 ? u',' : (seed >> 24) % 13 == 0 ? u'\'' : u' ');
    }
    // The last word can run past the limit by up to nine characters (99,999 plus nine letters and
    // a separator), so the excess is cut off.
    text.resize(size_t(kTextLength));
    return text;
}

void SetUp()
{
    g_Text = MakeText();
    g_Editor = pravik::New<TextEditor>();
    // The editor gets a managed string of the same characters, while g_Text stays behind for the
    // flat scan to read.
    g_Editor->set_text(System::String::NewUtf16(g_Text.data(), int32_t(g_Text.size())));
    // A pattern of eight, repeated 1,250 times, in which # marks shift and ^ marks control.
    const char* keys[] = {"left", "right", "#left", "#right", "^left", "^right", "^right", "left"};
    g_Keys = pravik::Array<Event*>::New(kKeyEvents);
    for (int i = 0; i < kKeyEvents; ++i)
        g_Keys->Data()[i] = Event::KeyboardEvent(System::String::New(keys[i % 8]));
    g_Editor->HandleKeyEvent(g_Keys->Data()[0]); // the table is built once, before timing
    // The key handled above may have moved the cursor. From 0 a word move must advance, because
    // the text starts with a letter.
    g_Editor->set_cursorIndex(0);
    g_Editor->MoveWordRight();
    if (g_Editor->get_cursorIndex() <= 0)
    {
        std::fputs("The editor did not move; the ratio would mean nothing.\n", stderr);
        std::exit(1);
    }
}

void WordMovesThroughTheEditor(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Both ends of the selection go back to the start, so each iteration covers the same words
        // and does not carry on from where the last one stopped.
        g_Editor->set_selectIndex(0);
        g_Editor->set_cursorIndex(0);
        for (int i = 0; i < kWordMoves; ++i)
            g_Editor->MoveWordRight();
        benchmark::DoNotOptimize(g_Editor->get_cursorIndex());
    }
    state.SetItemsProcessed(state.iterations() * kWordMoves);
}
BENCHMARK(WordMovesThroughTheEditor)->Unit(benchmark::kMicrosecond);

void WordMovesFlatScan(benchmark::State& state)
{
    const char16_t* text = g_Text.data();
    const int n = int(g_Text.size());
    for (auto _ : state)
    {
        int p = 0;
        for (int i = 0; i < kWordMoves; ++i)
        {
            // Skips the separators, then the word, and so stops just past the word's end: in "ab
            // cd" p goes from 0 to 2 and then to 5. The bound is tested before the character is
            // read, and at the end of the text p stays at n.
            while (p < n && !TextEditor::IsWordCharacter(text[p]))
                ++p;
            while (p < n && TextEditor::IsWordCharacter(text[p]))
                ++p;
        }
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * kWordMoves);
}
BENCHMARK(WordMovesFlatScan)->Unit(benchmark::kMicrosecond);

void KeyEventsThroughTheBindings(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Starts in the middle of the text, which leaves room for moves both ways.
        g_Editor->set_selectIndex(50000);
        g_Editor->set_cursorIndex(50000);
        for (int i = 0; i < kKeyEvents; ++i)
            g_Editor->HandleKeyEvent(g_Keys->Data()[i]);
        benchmark::DoNotOptimize(g_Editor->get_cursorIndex());
    }
    state.SetItemsProcessed(state.iterations() * kKeyEvents);
}
BENCHMARK(KeyEventsThroughTheBindings)->Unit(benchmark::kMicrosecond);

// The same events read through the same natives, dispatched by a switch on
// the key code and the shift and control bits.
void KeyEventsBySwitch(benchmark::State& state)
{
    using Op = TextEditorOperation;
    for (auto _ : state)
    {
        g_Editor->set_selectIndex(50000);
        g_Editor->set_cursorIndex(50000);
        for (int i = 0; i < kKeyEvents; ++i)
        {
            Event* e = g_Keys->Data()[i];
            // Keeps only the shift bit (1) and the control bit (2), so any other flag on the event
            // cannot upset the comparisons below.
            int32_t modifiers = static_cast<int32_t>(e->get_modifiers()) & 3;
            // Serves as the mark for no operation, since no case below chooses it.
            Op op = Op::MovePageUp;
            switch (static_cast<int32_t>(e->get_keyCode()))
            {
            case 276:
                // "#left" has modifiers 1 and selects, "^left" has 2 and moves by a word.
                // Everything else, including both bits together (3), is a plain move.
                op = modifiers == 1 ? Op::SelectLeft : modifiers == 2 ? Op::MoveWordLeft : Op::MoveLeft;
                break;
            case 275:
                op = modifiers == 1 ? Op::SelectRight : modifiers == 2 ? Op::MoveWordRight : Op::MoveRight;
                break;
            // SetUp's keys are only left and right, so this case and the next are there to be
            // dispatched on but are not taken.
            case 278:
                op = Op::MoveVisualLineStart;
                break;
            case 279:
                op = Op::MoveVisualLineEnd;
                break;
            default:
                break;
            }
            if (op != Op::MovePageUp)
                g_Editor->PerformOperation(op);
        }
        benchmark::DoNotOptimize(g_Editor->get_cursorIndex());
    }
    state.SetItemsProcessed(state.iterations() * kKeyEvents);
}
BENCHMARK(KeyEventsBySwitch)->Unit(benchmark::kMicrosecond);

// Here the two sides are separate benchmarks, so the third field names the peer's benchmark and
// not a counter, and the ratio is taken from CPU time.
const BenchRatio kRatios[] = {
    {"10,000 word moves over 100,000 characters, editor / flat scan", "WordMovesThroughTheEditor",
     "WordMovesFlatScan", 2.0, BenchGoal::kAtMost, BenchTime::kCpu},
    {"10,000 key events, binding table / switch on the key code", "KeyEventsThroughTheBindings",
     "KeyEventsBySwitch", 4.0, BenchGoal::kAtMost, BenchTime::kCpu},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 EngineLibraryStartUp{nullptr, &AddIMGUIBindingTables},
                                 ManagedRuntimeStartUp())
