// Reading a 1 MB photo's metadata (a full EXIF block with a maker note, GPS,
// interoperability and a JPEG thumbnail, then the picture's scan data) with
// ExifDocument::Read against libexif's load of the same photo, from the file
// and from memory, each timed beside the other in one thread. The ratios
// against their goals print after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchTemporaryPath.h"

#include <libexif/exif-data.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/support/TimedBeside.h"
#include "game/plugins/photo_metadata/ExifDocument.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/game/support/PhotoFixtures.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
// Encodes one photo in SetUp and keeps it in three forms: native bytes for libexif, a managed
// array for ExifDocument, and a temporary file that both read by path. Each benchmark alternates
// the two readers through RunBeside and keeps the last managed document, which Check examines once
// the timing is over. TearDown releases the array's handle and deletes the file.
photo_fixtures::Bytes g_Photo;
std::string g_Path;
pravik::Array<uint8_t>* g_Managed = nullptr; // kept alive by a GC handle
uint32_t g_ManagedHandle = 0;

void SetUp()
{
    // The thumbnail is a small JPEG of its own, carried inside the EXIF block. A JPEG segment has
    // a 16-bit length, at most 65,535 bytes, so the block with its thumbnail has to stay below
    // that.
    photo_fixtures::JpegOptions thumbnail;
    thumbnail.width = 160;
    thumbnail.height = 120;
    thumbnail.jfif = false;
    thumbnail.quality = 75;
    photo_fixtures::Bytes payload = photo_fixtures::BuildExifPayload(
        photo_fixtures::FullLayout(false, photo_fixtures::EncodeJpeg(thumbnail)));
    photo_fixtures::JpegOptions photo;
    photo.width = 1400;
    photo.height = 1000;
    photo.quality = 80;
    // Only a pointer is stored, so payload has to outlive the EncodeJpeg call below.
    photo.app1 = &payload;
    g_Photo = photo_fixtures::EncodeJpeg(photo);
    // The process id keeps two runs at the same time from sharing a file.
    g_Path = BenchTemporaryPath("tavro_photo_metadata_bench_") + std::to_string(::getpid()) + ".jpg";
    photo_fixtures::WriteFile(g_Path, g_Photo);
    g_Managed = pravik::Array<uint8_t>::New(static_cast<uint32_t>(g_Photo.size()));
    std::copy(g_Photo.begin(), g_Photo.end(), g_Managed->Data());
    g_ManagedHandle = pravik::GCHandleNew(g_Managed, pravik::GCHandleKind::Normal);
    // Prints the real sizes, since the encoder decides them and the ratio labels simply say 1 MB.
    std::printf("photo: %zu bytes, EXIF block %zu bytes\n", g_Photo.size(), payload.size());
}

void TearDown()
{
    pravik::GCHandleFree(g_ManagedHandle);
    std::remove(g_Path.c_str());
}

// A reader that gave up early would look fast, so the run is marked as failed unless the last
// document has both its thumbnail and its orientation tag.
void Check(benchmark::State& state, game::ExifDocument* d)
{
    if (d == nullptr || d->thumbnail == nullptr || !d->properties->ContainsKey(game::TagId::Orientation))
        state.SkipWithError("the photo did not read whole");
}

void ReadFromTheFileBesideLibexif(benchmark::State& state)
{
    System::String* path = System::String::New(g_Path);
    game::ExifDocument* last = nullptr;
    RunBeside(
        state, 1, 1, "libexif_file_ns", [&] { last = game::ExifDocument::Read(path); },
        [&]
        {
            // The peer's time includes freeing its data, while the managed document is left to the
            // collector.
            ExifData* data = exif_data_new_from_file(g_Path.c_str());
            benchmark::DoNotOptimize(data);
            exif_data_unref(data);
        });
    Check(state, last);
}
BENCHMARK(ReadFromTheFileBesideLibexif)->UseManualTime();

void ReadFromMemoryBesideLibexif(benchmark::State& state)
{
    game::ExifDocument* last = nullptr;
    // Each read gets a new stream, because a read moves the stream's position. Making the stream
    // is part of the measured time.
    RunBeside(
        state, 1, 1, "libexif_memory_ns",
        [&] { last = game::ExifDocument::Read(pravik::New<System::IO::MemoryStream>(g_Managed, false)); },
        [&]
        {
            ExifData* data = exif_data_new_from_data(g_Photo.data(), static_cast<unsigned>(g_Photo.size()));
            benchmark::DoNotOptimize(data);
            exif_data_unref(data);
        });
    Check(state, last);
}
BENCHMARK(ReadFromMemoryBesideLibexif)->UseManualTime();

// A goal of 1.0 asks the managed reader to take no longer than libexif. These benchmarks fix no
// iteration count, so their names carry only the manual_time suffix.
const BenchRatio kRatios[] = {
    {"ExifDocument::Read of a 1 MB photo's file vs libexif's load of it",
     "ReadFromTheFileBesideLibexif/manual_time", "libexif_file_ns", 1.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
    {"ExifDocument::Read of a 1 MB photo in memory vs libexif's load of it",
     "ReadFromMemoryBesideLibexif/manual_time", "libexif_memory_ns", 1.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp());
