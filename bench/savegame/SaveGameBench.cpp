// The save plug-in against its peers, in the same iterations:
// - 10,000 entries of 16-character texts saved to a file, against fwrite of
//   the same bytes with the same flush to disk and rename ("x_peer" goal
//   <= 1.5);
// - SaveList<int> then LoadList<int> of 100,000 elements in memory, against
//   a flat loop writing and reading the same int32s with the binary writer
//   and reader ("x_peer" goal <= 4).
#include "bench/support/BenchMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/graphics/PeerRatio.h"
#include "game/savegame/Vault.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
using System::String;

constexpr int kEntries = 10000;
constexpr int kElements = 100000;

// Set by SetUp and freed by TearDown, both handed to the main macro at the end of the file.
// SaveEntriesAgainstFwrite dereferences it without a check, so it must run between the two.
TemporaryFolder* g_Folder = nullptr;

void SetUp()
{
    g_Folder = new TemporaryFolder();
}

void TearDown()
{
    delete g_Folder;
}

void SaveEntriesAgainstFwrite(benchmark::State& state)
{
    std::string path = *g_Folder / "entries.sav";
    String* identifier = String::New(path);
    auto* tags = pravik::Array<String*>::New(kEntries);
    auto* texts = pravik::Array<String*>::New(kEntries);
    // Tags are unique, "t00000" to "t09999", so no entry replaces another. A text is "text-" and
    // 11 digits, 16 characters, which with the terminator fills the 17 bytes of its buffer
    // exactly.
    for (int i = 0; i < kEntries; ++i)
    {
        char tag[16];
        std::snprintf(tag, sizeof(tag), "t%05d", i);
        tags->Data()[i] = String::New(tag);
        char text[17];
        std::snprintf(text, sizeof(text), "text-%011d", i);
        texts->Data()[i] = String::New(text);
    }
    auto save = [&]
    {
        // The file of the previous pass goes first, so each save starts without one. The removal
        // is part of the timed work.
        std::remove(path.c_str());
        game::VaultWriter* writer = game::Vault::CreateWriter(identifier);
        for (int i = 0; i < kEntries; ++i)
            writer->Write<String*>(texts->Data()[i], tags->Data()[i]);
        writer->Save(true);
        writer->Dispose();
    };
    // One save outside the timing puts the file on disk, so that its raw bytes can be loaded as
    // the peer's payload. Both sides then write the same number of bytes.
    save();
    pravik::Array<uint8_t>* bytes = game::Vault::LoadRaw(identifier);
    if (bytes->Length() == 0)
    {
        std::fputs("The save wrote nothing; the ratio would mean nothing.\n", stderr);
        std::exit(1);
    }
    std::string peerPath = *g_Folder / "peer.sav";
    std::string peerStaging = peerPath + ".tmp";
    // Writes under a staging name and renames at the end, so peer.sav is replaced in one step. The
    // rename also overwrites the last pass's file, which is why nothing is removed here.
    auto peer = [&]
    {
        FILE* file = std::fopen(peerStaging.c_str(), "wb");
        std::fwrite(bytes->Data(), 1, bytes->Length(), file);
        // fsync covers what the kernel already holds, so stdio's own buffer has to be flushed
        // before it. In the other order the tail of the data could miss the sync.
        std::fflush(file);
        ::fsync(fileno(file));
        std::fclose(file);
        std::rename(peerStaging.c_str(), peerPath.c_str());
    };
    RunAgainstPeer(state, save, peer);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(SaveEntriesAgainstFwrite)->UseManualTime()->Unit(benchmark::kMillisecond);

void ListRoundTripAgainstFlatLoop(benchmark::State& state)
{
    auto* list = pravik::New<System::Collections::Generic::List<int32_t>>();
    for (int i = 0; i < kElements; ++i)
        list->Add(i * 7);
    auto* settings = pravik::New<game::VaultSettings>(String::New("bench?location=memory"));
    String* tag = String::New("list");
    int64_t subjectSum = 0;
    // The stored bytes are taken after Save and before Dispose, and the reader is made with the
    // same settings as the writer. Keeping the last element, 99,999 * 7 = 699,993, gives the check
    // below something to compare.
    auto subject = [&]
    {
        game::VaultWriter* writer = game::VaultWriter::Create(settings);
        writer->WriteList(list, tag);
        writer->Save(false);
        pravik::Array<uint8_t>* bytes = writer->GetStoredBytes();
        writer->Dispose();
        game::VaultReader* reader = game::VaultReader::Create(bytes, settings);
        System::Collections::Generic::List<int32_t>* loaded = reader->ReadList<int32_t>(tag);
        reader->Dispose();
        subjectSum = loaded->get_Item(kElements - 1);
    };
    int64_t peerSum = 0;
    // ToArray hands the written bytes to a second stream, so the reader starts at the first int32
    // and not at the position where writing ended.
    auto peer = [&]
    {
        auto* stream = pravik::New<System::IO::MemoryStream>();
        auto* writer = pravik::New<System::IO::BinaryWriter>(stream);
        for (int32_t i = 0; i < list->get_Count(); ++i)
            writer->Write(list->get_Item(i));
        auto* reader =
            pravik::New<System::IO::BinaryReader>(pravik::New<System::IO::MemoryStream>(stream->ToArray()));
        auto* loaded = pravik::New<System::Collections::Generic::List<int32_t>>();
        for (int32_t i = 0; i < kElements; ++i)
            loaded->Add(reader->ReadInt32());
        peerSum = loaded->get_Item(kElements - 1);
    };
    // Both sides run once untimed, because both sums start at 0 and would compare equal if neither
    // had run.
    subject();
    peer();
    if (subjectSum != peerSum)
    {
        std::fputs("The loaded list differs from the saved one; the ratio would mean nothing.\n", stderr);
        std::exit(1);
    }
    RunAgainstPeer(state, subject, peer);
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(ListRoundTripAgainstFlatLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

namespace
{
// Google Benchmark appends "/manual_time" to the name of a benchmark that uses manual time, so the
// names here must carry it to match.
const BenchRatio kRatios[] = {
    PeerRatio("vault save of 10,000 entries vs fwrite, fsync, rename", "SaveEntriesAgainstFwrite/manual_time",
              1.5),
    PeerRatio("SaveList then LoadList of 100,000 ints vs a flat loop",
              "ListRoundTripAgainstFlatLoop/manual_time", 4.0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
