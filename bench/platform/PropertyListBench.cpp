// A settings document of 1,000 keys (texts, integers, reals, switches,
// dates, bytes and small nested dictionaries) loaded by PropertyList and
// written again, against libxml2 parsing the same text into its own tree and
// writing that tree out, each run timed beside the other. The ratio against
// its goal prints after the table.
#include "bench/support/BenchMain.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <string>

#include "bench/support/TimedBeside.h"
#include "game/plugins/platform_formats/PropertyList.h"
#include "platform/pravik/GCHandle.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
constexpr int kKeys = 1000;
System::String* g_Text = nullptr; // kept alive by a GC handle
uint32_t g_Handle = 0;
std::string g_PeerText;

// The remainder of i by 7 picks the kind of value. As 1000 = 142 * 7 + 6, the first six kinds
// occur 143 times and the nested dictionary 142 times.
std::string Value(int i)
{
    const std::string n = std::to_string(i);
    switch (i % 7)
    {
    case 0:
        return "<string>Keeper of the " + n + "th gate &amp; wall</string>";
    case 1:
        return "<integer>" + std::to_string(i * 7919) + "</integer>";
    case 2:
        return "<real>" + std::to_string(i) + ".25</real>";
    case 3:
        // Successive switches are 7 apart, so their parity alternates: 3 gives false, 10 true, 17
        // false.
        return i % 2 == 0 ? "<true/>" : "<false/>";
    case 4:
        // Seconds are padded to the two digits the date form needs: i = 67 gives 67 % 60 = 7,
        // written as 07.
        return "<date>2016-05-01T13:45:" + std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60) +
               "Z</date>";
    case 5:
        return "<data>AAECAwQFBgcICQ==</data>";
    default:
        // The inner keys repeat from one dictionary to the next but belong to their own level, so
        // they add nothing to the top-level count of kKeys.
        return "<dict><key>level</key><integer>" + n + "</integer><key>name</key><string>stage." + n +
               "</string></dict>";
    }
}

void SetUp()
{
    std::string body;
    for (int i = 0; i < kKeys; ++i)
        body += "\t<key>setting." + std::to_string(i) + "</key>\n\t" + Value(i) + "\n";
    g_PeerText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n" +
        body + "</dict>\n</plist>\n";
    g_Text = System::String::New(g_PeerText);
    g_Handle = pravik::GCHandleNew(g_Text, pravik::GCHandleKind::Normal);
}

void TearDown()
{
    pravik::GCHandleFree(g_Handle);
}

void LoadAndWriteBesideLibxml2(benchmark::State& state)
{
    size_t written = 0, peerWritten = 0;
    RunBeside(
        state, 1, 1, "libxml2_ns",
        [&]
        {
            // Zero stands for failure: either no list came back or its top level does not hold
            // exactly 1,000 entries. The null test comes first, so a missing list is never
            // dereferenced.
            game::PropertyList* list = game::PropertyList::LoadFromText(g_Text);
            written = list != nullptr && list->get_Values()->get_Count() == kKeys
                          ? list->WriteDocument().size()
                          : 0;
        },
        [&]
        {
            // NONET forbids fetching anything over the network for the DOCTYPE. NOBLANKS drops the
            // tabs and line breaks between elements; kept as text nodes, they would stop the
            // formatted dump below from indenting.
            xmlDocPtr document = xmlReadMemory(g_PeerText.data(), int(g_PeerText.size()), nullptr, "UTF-8",
                                               XML_PARSE_NONET | XML_PARSE_NOBLANKS);
            xmlChar* out = nullptr;
            int size = 0;
            xmlDocDumpFormatMemoryEnc(document, &out, &size, "UTF-8", 1);
            peerWritten = size_t(size);
            // The dump buffer belongs to the caller and must go back through libxml2's own
            // xmlFree; the tree is released separately. Both happen inside the timed function, so
            // they count towards the peer's time.
            xmlFree(out);
            xmlFreeDoc(document);
            benchmark::DoNotOptimize(peerWritten);
        });
    if (written == 0)
        state.SkipWithError("the document did not load and write");
}
BENCHMARK(LoadAndWriteBesideLibxml2)->UseManualTime();

// The row finds its figures by name: the benchmark's name with the suffix that UseManualTime adds,
// and the libxml2_ns string given to RunBeside. Renaming either means changing it here too.
const BenchRatio kRatios[] = {
    {"PropertyList loading and writing a 1,000-key document vs libxml2 parsing and writing it",
     "LoadAndWriteBesideLibxml2/manual_time", "libxml2_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp());
