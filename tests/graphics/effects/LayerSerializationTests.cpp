/*
 * Writes a flare layer and a GUI layer into an in-memory serialized file and reads them back,
 * first intact and then from truncated and bit-flipped copies. ReadLayers holds the pair of target
 * objects for one read, so each attempt starts with new layers. The intact read compares the
 * enabled flags, while the damaged ones have to end without a crash.
 */
#include <gtest/gtest.h>

#include <random>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/GUILayer.h"
#include "runtime/graphics/effects/FlareLayer.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tests/support/CorruptedFiles.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// The camera layers as scene files hold them: read back whole, and damaged
// copies read without crashing.
namespace
{
// Owns both layers and destroys them with itself, whatever Read returned.
struct ReadLayers
{
    FlareLayer* flares = static_cast<FlareLayer*>(CreateObjectOfClass(FlareLayer::kClassID));
    GUILayer* gui = static_cast<GUILayer*>(CreateObjectOfClass(GUILayer::kClassID));
    ~ReadLayers()
    {
        DestroyObjectUnchecked(flares);
        DestroyObjectUnchecked(gui);
    }
    // Each stored object into its own layer when whole, else every object
    // into both (the tolerant read where the class differs).
    bool Read(const uint8_t* bytes, uint64_t size, bool whole)
    {
        int32_t result = 0;
        SerializedFile* opened = OpenSerializedFileFromMemory(bytes, size, 0, result);
        // A copy too damaged to open gives false, which is an accepted outcome for damaged input,
        // and leaves nothing to release.
        if (opened == nullptr)
            return false;
        if (whole)
        {
            opened->ReadObject(1, true, 1, nullptr, nullptr, *flares);
            opened->ReadObject(2, true, 1, nullptr, nullptr, *gui);
        }
        else
        {
            Object* targets[2] = {flares, gui};
            ReadEveryObjectInto(*opened, targets, 2);
        }
        opened->Release();
        return true;
    }
};
} // namespace

TEST(CameraLayerFiles, BothLayersReadBackAndDamagedCopiesReadWithoutCrashing)
{
    auto* flares = static_cast<FlareLayer*>(CreateObjectOfClass(FlareLayer::kClassID));
    auto* gui = static_cast<GUILayer*>(CreateObjectOfClass(GUILayer::kClassID));
    // The two flags differ, so a layer filled from the other one's record would show up in the
    // intact read.
    flares->SetEnabled(false);
    ASSERT_TRUE(gui->GetEnabled());
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddEngineObject(1, *flares);
    writer.AddEngineObject(2, *gui);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(file));
    DestroyObjectUnchecked(flares);
    DestroyObjectUnchecked(gui);

    {
        ReadLayers read;
        ASSERT_TRUE(read.Read(file.data(), file.size(), true));
        EXPECT_FALSE(read.flares->GetEnabled());
        EXPECT_TRUE(read.gui->GetEnabled());
    }
    auto open = [](const uint8_t* bytes, uint64_t size)
    {
        ReadLayers read;
        return read.Read(bytes, size, false);
    };
    OpenEveryTruncation(file, open, "camera layers");
    // A fixed seed gives the same random sequence on each run, so a crash on a flipped copy can be
    // repeated.
    std::mt19937 random(20261218);
    EXPECT_GT(OpenBitFlippedCopies(file, open, random, 200), 0);
}
