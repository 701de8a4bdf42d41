/*
 * Tests procedural materials from their stored form to the pixels they generate. The first fixture
 * covers defaults, older layouts, references, input rules, animation and cloning; its tests create
 * the substance system themselves where they need one, and destroy it before the base TearDown
 * deletes the tracked objects. The second fixture keeps a system for the whole test and lets its
 * worker link and compute real packages. Many tests build a material unloaded, change it, and only
 * then call OnLoaded, because loading acts on the references and settings it finds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/substance/ProceduralMaterial.h"
#include "runtime/shaders/substance/ProceduralTexture.h"
#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "tests/shaders/substance/ProceduralObjectsSupport.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/StoredBytes.h"

using namespace substance_test;

namespace
{
class ProceduralMaterialTest : public ProceduralObjectsTest
{
};

// The fields of an older layout, read by name.
struct OlderMaterial
{
    int32_t version = 2;
    bool hasMaximumSize = true;
    bool hasLoadingBehavior = false;
    int32_t maximumSize = 10;
    uint32_t flags = 0;
    int32_t loadingBehavior = 0;
    EngineString prototype;

    static const char* GetTypeString() { return "ProceduralMaterial"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The stored version tells the reader which layout it has, so the same fields can be read
        // differently: version 2 takes m_MaximumSize, version 6 does not.
        transfer.SetVersion(version);
        EngineString name("Older brick");
        transfer.Transfer(name, "m_Name");
        // A field switched off is left out of the file altogether, not written as zero, so the
        // reader has to keep its own default.
        if (hasMaximumSize)
            transfer.Transfer(maximumSize, "m_MaximumSize");
        transfer.Transfer(flags, "m_Flags");
        if (hasLoadingBehavior)
            transfer.Transfer(loadingBehavior, "m_LoadingBehavior");
        transfer.Transfer(prototype, "m_PrototypeName");
    }
};

TEST_F(ProceduralMaterialTest, ANewMaterialHasTheStoredDefaults)
{
    ProceduralMaterial* material = Track(ProceduralMaterial::CreateProceduralMaterial());
    EXPECT_EQ(material->GetClassID(), 185);
    EXPECT_EQ(material->GetWidth(), 9);
    EXPECT_EQ(material->GetHeight(), 9);
    EXPECT_TRUE(material->GetGenerateMipmaps());
    EXPECT_EQ(material->GetAnimationUpdateRate(), 42);
    EXPECT_EQ(material->GetLoadingBehavior(), 1);
    // No texture has been added yet, which is already enough to count as broken.
    EXPECT_TRUE(material->IsBroken()) << "a material without textures is broken";
}

TEST_F(ProceduralMaterialTest, OlderLayoutsReadTheirSizeAndLoadingBehaviour)
{
    struct Case
    {
        // The first five members describe the stored file, the last two what must come out of
        // reading it.
        int32_t version;
        bool hasMaximumSize, hasLoadingBehavior;
        uint32_t flags;
        int32_t loadingBehavior;
        int32_t width, behavior;
    };
    const Case cases[] = {
        {2, true, false, 0x1, 0, 10, 1},    // the old bit gives behaviour 1
        {2, false, false, 0x0, 0, 9, 0},    // no size: the defaults stay
        {2, true, true, 0x1, 4, 10, 4},     // a stored behaviour wins over the bit
        {6, true, false, 0x20001, 0, 9, 1}, // the size field of version 2 is not read later
    };
    for (const Case& c : cases)
    {
        OlderMaterial stored;
        stored.version = c.version;
        stored.hasMaximumSize = c.hasMaximumSize;
        stored.hasLoadingBehavior = c.hasLoadingBehavior;
        stored.flags = c.flags;
        stored.loadingBehavior = c.loadingBehavior;
        dynamic_array<uint8_t> file = WriteStoredValueFile(185, "ProceduralMaterial", stored);
        ProceduralMaterial* material = Track(static_cast<ProceduralMaterial*>(CreateObjectOfClass(185)));
        // Reset supplies the defaults that survive where the file lacks a field. In the second
        // case no size is stored, so width and height stay 9.
        material->Reset();
        ReadObjectFileInto(file, *material);
        EXPECT_EQ(material->GetWidth(), c.width) << c.version << "/" << c.flags;
        // The older layout has a single size, which becomes both width and height: a stored 10
        // gives 10 and 10.
        EXPECT_EQ(material->GetHeight(), c.width);
        EXPECT_EQ(material->GetLoadingBehavior(), c.behavior) << c.version << "/" << c.flags;
        // Of these three bits only 0x80000 may remain after a read. The last case stores 0x20001,
        // and both of its bits must be gone; 0x80000 is in no stored value, so the read itself
        // sets it.
        EXPECT_EQ(material->GetFlags() & (0x1u | 0x20000u | 0x80000u), 0x80000u);
        EXPECT_STREQ(material->GetPrototypeName().c_str(), "Older brick")
            << "an empty prototype is its own name";
    }
}

TEST_F(ProceduralMaterialTest, ReadsNormaliseTheRunTimeBitsAndWritesStopSkippingTheCache)
{
    ProceduralMaterial* stored = NewMaterial(kSubstanceCacheAtLoad, {NewTexture(kTintedUid)}, false);
    // SetFlags replaces the whole word, so just these three bits are set when the material is
    // written.
    stored->SetFlags(kSubstanceOldLoadingBehavior | kSubstanceInputsChanged | kSubstanceAnimated);
    // Reading keeps bit 0x1, drops 0x4 and sets 0x8, so the 0x5 stored here comes back as 0x9
    // below.
    stored->GetInputs()[2].flags = 0x5;
    stored->SetAnimationUpdateRate(100);
    StoredBytes bytes = WriteStoredBytes(*stored);
    // Writing changes the written object too: its changed-inputs bit is cleared.
    EXPECT_EQ(stored->GetFlags() & kSubstanceInputsChanged, 0u) << "written: the cache is used again";

    ProceduralMaterial* read = Track(static_cast<ProceduralMaterial*>(CreateObjectOfClass(185)));
    read->Reset();
    ASSERT_TRUE(ReadStoredBytes(*read, bytes));
    EXPECT_EQ(read->GetLoadingBehavior(), kSubstanceCacheAtLoad);
    // The animated bit is the only stored one to survive. The full rebuild bit was not stored and
    // is added by the read.
    EXPECT_EQ(read->GetFlags(), kSubstanceAnimated | kSubstanceFullRebuild);
    EXPECT_EQ(read->GetInputs()[2].flags, 0x9u);
    // This is the second channel of the tint that NewMaterial sets, which shows that the input
    // values travel along with their flags.
    EXPECT_EQ(read->GetInputs()[2].value.scalar[1], 0.5f);
    EXPECT_EQ(read->GetAnimationUpdateRate(), 100);
    EXPECT_STREQ(read->GetPrototypeName().c_str(), "Brick");
    ASSERT_EQ(read->GetTextures().size(), 1u);
    EXPECT_EQ(read->GetTextures()[0].GetInstanceID(), stored->GetTextures()[0].GetInstanceID());

    // Half of the bytes must make the read return false, not give a partly filled material that
    // looks complete.
    StoredBytes truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
    ProceduralMaterial* cut = Track(static_cast<ProceduralMaterial*>(CreateObjectOfClass(185)));
    cut->Reset();
    EXPECT_FALSE(ReadStoredBytes(*cut, truncated));
}

TEST_F(ProceduralMaterialTest, MissingReferencesBreakTheMaterialExceptABakedOneWithoutItsPackage)
{
    struct Case
    {
        int32_t behavior;
        bool package, texture;
        bool broken;
    };
    const Case cases[] = {
        {1, true, true, false},
        {1, false, true, true},
        {3, false, true, false},
        {3, true, false, true},
    };
    for (const Case& c : cases)
    {
        ProceduralMaterial* material = NewMaterial(c.behavior, {NewTexture(kTintedUid)}, false);
        // No object has this id. The material was built with load off, so the id can still be
        // replaced before OnLoaded looks it up.
        if (!c.package)
            material->GetSubstancePackage().SetInstanceID(-123456);
        // The dangling reference is added behind a valid texture, so one missing texture out of
        // two is enough to break the material.
        if (!c.texture)
            material->GetTextures().emplace_back(-654321);
        material->OnLoaded(0);
        EXPECT_EQ(material->IsBroken(), c.broken) << c.behavior << c.package << c.texture;
        if (!c.package)
        {
            // Loading sets an id that leads nowhere to 0, whether or not the material counts as
            // broken for it.
            EXPECT_EQ(material->GetSubstancePackage().GetInstanceID(), 0);
        }
        if (!c.broken)
        {
            // Loading also makes the texture point back to its material.
            EXPECT_EQ(Texture(material, 0)->GetMaterial(), material);
        }
    }
}

TEST_F(ProceduralMaterialTest, AnAlphaSourceTakesThePackageUidOfTheOutputOfItsType)
{
    ProceduralTexture* colour = NewTexture(kTintedUid);
    ProceduralTexture* alpha = NewTexture(kGreyUid);
    ProceduralTexture* orphan = NewTexture(kCheckerUid);
    colour->GetOutputInfo().AlphaSource = 5;
    alpha->GetOutputInfo().Type = 5;
    orphan->GetOutputInfo().AlphaSource = 9; // no output has type 9
    // The types and alpha sources must be set before this call, since NewMaterial loads the
    // material and loading matches them. The first output asks for type 5 and finds the second;
    // the third asks for 9 and ends with 0.
    ProceduralMaterial* material = NewMaterial(kSubstanceDoNothing, {colour, alpha, orphan});
    const std::vector<SubstanceOutputInfo>& infos = material->GetState().m_OutputInfos;
    // The result is the plain package uid, while NewTexture stored the texture's own uid shifted
    // into the upper 32 bits.
    EXPECT_EQ(infos[0].GetAlphaSourceUID(), kGreyUid);
    EXPECT_EQ(infos[2].GetAlphaSourceUID(), 0u);
}

TEST_F(ProceduralMaterialTest, InputValuesFollowTheirRulesAndChangesUnderTheCacheStopIt)
{
    CreateSubstanceSystem();
    ProceduralMaterial* material = NewMaterial(kSubstanceCacheOnDemand, {NewTexture(kTintedUid)});
    SubstanceInput* seed = material->FindInput("$randomseed");
    ASSERT_NE(seed, nullptr);
    seed->flags = kSubstanceInputClamped;
    seed->minimum = 0.4f;
    seed->maximum = 7.6f;
    // Both bits are cleared first, so finding them set afterwards proves that SetInputValue did
    // it.
    material->SetFlags(material->GetFlags() & ~(kSubstanceInputsChanged | kSubstanceFullRebuild));
    material->SetInputValue("$randomseed", 9.3f, 0, 0, 0);
    // The 9.3 is limited to the maximum 7.6 and then made whole. It ends at 7, not 8, which would
    // lie above the maximum again.
    EXPECT_EQ(seed->value.scalar[0], 7.0f);
    EXPECT_NE(seed->flags & kSubstanceInputChanged, 0u);
    EXPECT_EQ(material->GetFlags() & (kSubstanceInputsChanged | kSubstanceFullRebuild),
              kSubstanceInputsChanged | kSubstanceFullRebuild);
    // Every input must be applied again, not just the seed that changed, because the material is
    // now due for a full rebuild.
    for (const SubstanceInput& input : material->GetInputs())
        EXPECT_NE(input.flags & kSubstanceInputMustApply, 0u) << input.name.c_str();

    SubstanceInput* tint = material->FindInput("tint");
    // Clearing the flags makes the next check meaningful: setting 1, 0.5, 0.25, 1, the values
    // NewMaterial gave the tint, must not mark it as changed.
    tint->flags = 0;
    material->SetInputValue("tint", 1.0f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(tint->flags & kSubstanceInputChanged, 0u) << "the value it already has";
    tint->label = "Colour";
    material->SetInputValue("Colour", 0.0f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(tint->value.scalar[0], 0.0f) << "found by its label";
    // An unknown name has to be put up with. The call only needs to return; nothing is checked
    // after it.
    material->SetInputValue("nothing", 1, 1, 1, 1);
    // The system has to go while the material still exists, since TearDown deletes the tracked
    // objects after the test body.
    DestroySubstanceSystem();
}

TEST_F(ProceduralMaterialTest, TheConstantInputsLinkAgainWhenSetEvenToTheSameValue)
{
    CreateSubstanceSystem();
    for (int32_t behavior : {kSubstanceDoNothingNoCache, kSubstanceCacheOnDemand})
    {
        ProceduralMaterial* material = NewMaterial(behavior, {NewTexture(kTintedUid)});
        int32_t id = material->GetInstanceID();
        // Setting the bit by hand puts the material in the state where its constants are linked,
        // without running the worker.
        material->SetFlags(material->GetFlags() | kSubstanceConstantsWired);
        // The seed is set to the value it already has, which for an ordinary input would change
        // nothing.
        material->SetInputValue("$randomseed", 0, 0, 0, 0);
        EXPECT_EQ(material->GetFlags() & kSubstanceConstantsWired, 0u);
        EXPECT_NE(material->GetState().GetPackageData(), nullptr) << "the package is taken again";
        int links = 0;
        const SubstanceCommandList& list = GetSubstanceSystem()->GetWorkerList();
        // Both rounds share one system whose list is not emptied between them, so the commands are
        // filtered by material. The command id is tested first because the pointer is cast to a
        // material state only for link requests.
        for (size_t i = 0; i < list.count; ++i)
            if (list.data[i].id == SubstanceSystem::kQueueForLinking &&
                static_cast<ProceduralMaterialState*>(list.data[i].at8.pointer)->m_MaterialInstanceID == id)
                ++links;
        // Without a cache the new link request is queued at once; with caching on demand none is
        // queued by the set alone.
        EXPECT_EQ(links, behavior == kSubstanceCacheOnDemand ? 0 : 1) << behavior;
    }
    DestroySubstanceSystem();
}

TEST_F(ProceduralMaterialTest, TimeIsDueAfterTheUpdateRate)
{
    CreateSubstanceSystem();
    ProceduralMaterial* material = NewMaterial(kSubstanceDoNothingNoCache, {NewTexture(kTintedUid)});
    // The brick's inputs include no time, so one is added at the end for UpdateAnimation to write
    // to.
    material->GetInputs().push_back(Input("$time", 0, 3));
    struct Step
    {
        float time;
        bool updates;
    };
    // The default rate of 42 works as milliseconds since the last update. From 10.000 to 10.030
    // only 30 have passed, so nothing happens; at 10.050 it is 50 and the time is taken. A clock
    // that jumps back to 9.0 updates at once.
    const Step steps[] = {{10.000f, true}, {10.030f, false}, {10.050f, true}, {9.0f, true}};
    for (const Step& step : steps)
    {
        // A step that does not update must keep the value of the step before, so that value is
        // read first.
        float before = material->FindInput("$time")->value.scalar[0];
        material->UpdateAnimation(step.time);
        float after = material->FindInput("$time")->value.scalar[0];
        EXPECT_EQ(after, step.updates ? step.time : before) << step.time;
    }
    material->SetAnimationUpdateRate(0);
    material->UpdateAnimation(20.0f);
    EXPECT_EQ(material->FindInput("$time")->value.scalar[0], 9.0f) << "a rate of 0 never updates";

    ReportCapture capture;
    material->SetLoadingBehavior(kSubstanceBakeAndDiscard);
    // The rate is put back to 42 and 30.0 is long overdue, so only the loading behaviour can hold
    // the update back. The refusal must be reported once.
    material->SetAnimationUpdateRate(42);
    material->UpdateAnimation(30.0f);
    EXPECT_EQ(material->FindInput("$time")->value.scalar[0], 9.0f);
    EXPECT_EQ(capture.CountContaining("is in 'BakeAndDiscard' mode and its inputs cannot be set."), 1);
    DestroySubstanceSystem();
}

TEST_F(ProceduralMaterialTest, AFrozenMaterialRefusesToBeQueued)
{
    CreateSubstanceSystem();
    ProceduralMaterial* material = NewMaterial(kSubstanceDoNothingNoCache, {NewTexture(kTintedUid)});
    material->SetFlags(material->GetFlags() | kSubstanceFrozen);
    ReportCapture capture;
    // Freezing does not stop the call itself: the request is turned down with one report, and
    // nothing reaches the worker's list.
    material->RebuildTextures();
    EXPECT_EQ(
        capture.CountContaining("ProceduralMaterial Brick material has been frozen with "
                                "FreezeAndReleaseSourceData() and QueueSubstance() cannot be used anymore."),
        1);
    EXPECT_EQ(GetSubstanceSystem()->GetWorkerList().count, 0u);
    DestroySubstanceSystem();
}

TEST_F(ProceduralMaterialTest, AClonesTexturesAreTheSourcesUntilItsFirstRebuild)
{
    CreateSubstanceSystem();
    ProceduralMaterial* source = NewMaterial(kSubstanceDoNothingNoCache, {NewTexture(kTintedUid)});
    ProceduralMaterial* clone = Track(source->Clone());
    EXPECT_FALSE(clone->IsBroken());
    // Both materials refer to the same texture object at first, and a flag on the clone records
    // that.
    EXPECT_EQ(clone->GetTextures()[0], source->GetTextures()[0]);
    EXPECT_EQ(clone->GetFlags() & (kSubstanceClonedTextures | kSubstanceStoreLinkedData),
              kSubstanceClonedTextures | kSubstanceStoreLinkedData);
    EXPECT_EQ(clone->GetState().GetLinkedData(), nullptr);

    clone->RebuildTextures();
    // The rebuild replaces the shared reference by a texture of the clone's own, whose owner is
    // the clone.
    ProceduralTexture* own = Texture(clone, 0);
    ASSERT_NE(own, nullptr);
    // This texture was made by the material and not by the fixture, so it must be tracked here to
    // be deleted with the rest.
    Track(own);
    EXPECT_NE(own, Texture(source, 0));
    EXPECT_EQ(own->GetMaterial(), clone);
    EXPECT_EQ(clone->GetFlags() & kSubstanceClonedTextures, 0u);
    EXPECT_EQ(clone->GetPendingComputations(), 1) << "its first linking is queued";
    // The source must keep its texture and stay its owner, or rebuilding a clone would disturb the
    // original.
    EXPECT_EQ(Texture(source, 0)->GetMaterial(), source);
    DestroySubstanceSystem();
}

// A behaviour-4 material generated at load by the worker: linked, computed,
// cached and integrated into its two textures.
class ProceduralMaterialGeneration : public ProceduralObjectsTest
{
protected:
    // The base registers the classes and makes the recording device current before the system
    // starts.
    void SetUp() override
    {
        ProceduralObjectsTest::SetUp();
        CreateSubstanceSystem();
    }
    // Runs in the reverse order of SetUp, so the worker is gone before the materials and textures
    // it works on are deleted.
    void TearDown() override
    {
        DestroySubstanceSystem();
        ProceduralObjectsTest::TearDown();
    }
    ProceduralMaterial* Generate()
    {
        ProceduralMaterial* material =
            NewMaterial(kSubstanceCacheAtLoad, {NewTexture(kTintedUid), NewTexture(kCheckerUid)}, false);
        // The bit is set while the material is still unloaded, since OnLoaded queues the
        // generation. Pixel can read the result back only from readable textures.
        material->SetFlags(material->GetFlags() | kSubstanceReadable);
        material->OnLoaded(0);
        GetSubstanceSystem()->WaitForCompletion();
        return material;
    }
    // Copies the whole texture and returns the four bytes of one pixel, so index 4 gives bytes 16
    // to 19. The index must be below width times height.
    static std::vector<uint8_t> Pixel(ProceduralTexture* texture, size_t index)
    {
        std::vector<uint8_t> pixels(size_t(texture->GetDataWidth()) * texture->GetDataHeight() * 4);
        EXPECT_TRUE(texture->GetPixels32(pixels.data()));
        return std::vector<uint8_t>(pixels.begin() + 4 * index, pixels.begin() + 4 * index + 4);
    }
    // Lives until after TearDown, so the cache folder is still there while the system shuts down.
    TemporaryCacheRoot m_Cache;
};

TEST_F(ProceduralMaterialGeneration, BothOutputsHoldTheKitsPixelsAfterTheWaitAndANewTintShowsAfterTheNext)
{
    ReportCapture capture;
    ProceduralMaterial* material = Generate();
    EXPECT_FALSE(material->IsBroken());
    EXPECT_NE(material->GetSubstanceHandle(), nullptr);
    EXPECT_EQ(material->GetPendingComputations(), 0);
    EXPECT_EQ(material->GetFlags() & kSubstanceLinkedPending, 0u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Texture(material, i)->GetUploadState(), 4) << i;
        // The output size input holds 3, a power of two: 2^3 = 8 pixels.
        EXPECT_EQ(Texture(material, i)->GetDataWidth(), 8) << i;
    }
    // The tint 1, 0.5, 0.25 times 255 gives 255, 127.5 and 63.75, rounded to 255, 128 and 64.
    EXPECT_EQ(Pixel(Texture(material, 0), 0), (std::vector<uint8_t>{255, 128, 64, 255}));
    EXPECT_EQ(Pixel(Texture(material, 1), 4), (std::vector<uint8_t>{255, 255, 255, 255}));

    // The new tint has alpha 1, yet the pixel below must have alpha 0, because the alpha follows
    // the first channel, now 0.
    material->SetInputValue("tint", 0.0f, 1.0f, 0.5f, 1.0f);
    material->RebuildTextures();
    GetSubstanceSystem()->WaitForCompletion();
    // The alpha of an output without an alpha source is its first channel.
    EXPECT_EQ(Pixel(Texture(material, 0), 0), (std::vector<uint8_t>{0, 255, 128, 0}));
    EXPECT_EQ(material->GetPendingComputations(), 0);
    EXPECT_EQ(capture.CountContaining("Error"), 0);
    EXPECT_EQ(capture.CountContaining("Failed"), 0);
}

// A package whose output is its image input, both 2 x 2: the worker asks the
// main thread for the texture's pixels during the wait, which hands them top
// row first as the kit reads them; a material whose input has no texture
// gets red.
TEST_F(ProceduralMaterialGeneration, AnImageInputShowsItsTexturesPixelsOrRedWithoutOne)
{
    constexpr uint32_t kPictureUid = 13, kFramedUid = 110;
    ProcTexPackageWriter writer;
    // The prototype has one output that passes the picture straight through, so whatever pixels
    // the kit received can be read from the result.
    writer.AddPrototype("Framed")
        .IntegerInput("$outputsize", kSizeUid, 8, 1, 1)
        .ImageInput("picture", kPictureUid)
        .AddOutput(kFramedUid)
        .Image(kPictureUid);
    const std::vector<uint8_t> package = writer.Write();
    SubstanceArchive* archive = Track(static_cast<SubstanceArchive*>(CreateObjectOfClass(184)));
    ASSERT_TRUE(archive->SetPackage(package.data(), uint32_t(package.size())));
    Texture2D* picture = Track(static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID)));
    ASSERT_TRUE(picture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    // Rows bottom first, as the engine keeps them.
    const std::vector<ColorRGBA> colours = {ColorRGBA(10, 20, 30, 255), ColorRGBA(40, 50, 60, 255),
                                            ColorRGBA(70, 80, 90, 255), ColorRGBA(100, 110, 120, 255)};
    ASSERT_TRUE(picture->SetPixels32(0, colours.data(), 4));
    picture->Apply(false, false);

    struct Case
    {
        // An instance id; 0 leaves the input without a texture.
        int32_t texture;
        std::vector<uint8_t> pixels[4]; // as the output's data holds them, first row first
    };
    // The stored rows start at 10 and 70. The output begins with 70, so the rows arrive in reverse
    // order, and each alpha repeats the first channel: 70, 80, 90 gets alpha 70.
    const Case cases[] = {
        {picture->GetInstanceID(),
         {{70, 80, 90, 70}, {100, 110, 120, 100}, {10, 20, 30, 10}, {40, 50, 60, 40}}},
        {0, {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}}},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the reports of one out of the count of the other.
        ReportCapture capture;
        ProceduralMaterial* material =
            NewMaterial(kSubstanceGenerateAtLoad, {NewTexture(kFramedUid)}, false, archive);
        material->SetPrototypeName("Framed");
        // Replaces the brick inputs that NewMaterial filled in, which do not fit this package.
        material->GetInputs() = {Input("$outputsize", 8, 0), Input("picture", 5, 1)};
        // A size of 1 in both directions means 2^1 = 2 pixels each way, the size of the picture.
        material->GetInputs()[0].value.scalar[0] = 1;
        material->GetInputs()[0].value.scalar[1] = 1;
        material->GetInputs()[1].value.texture.SetInstanceID(c.texture);
        // Names the output that depends on the picture.
        material->GetInputs()[1].alteredTexturesUID = {kFramedUid};
        material->SetFlags(material->GetFlags() | kSubstanceReadable);
        material->OnLoaded(0);
        GetSubstanceSystem()->WaitForCompletion();
        ProceduralTexture* output = Texture(material, 0);
        // Stops here on a wrong width, before the loop reads pixels 0 to 3.
        ASSERT_EQ(output->GetDataWidth(), 2) << c.texture;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Pixel(output, size_t(k)), c.pixels[k]) << c.texture << " pixel " << k;
        EXPECT_EQ(capture.CountContaining("Failed"), 0);
    }
}
} // namespace
