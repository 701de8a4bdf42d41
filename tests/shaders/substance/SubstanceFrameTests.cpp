/*
 * Follows the substance system through a frame: what loading and rebuilding put on the worker's
 * list, what an update or a wait takes off it, and the state the materials are left in. The tests
 * look at the list before the system is updated, since a queued command is visible only until the
 * batch is handed over. WaitForCompletion then carries the work through to the textures. Reloads,
 * requests from another thread and a damaged package are run through the same system.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/graphics/texture/Texture.h"
#include "runtime/persistence/loading/LoadingProcedurals.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/shaders/ProceduralMaterialModule.h"
#include "runtime/shaders/substance/ProceduralMaterial.h"
#include "runtime/shaders/substance/ProceduralTexture.h"
#include "tests/shaders/substance/ProceduralObjectsSupport.h"
#include "tests/support/ReportCapture.h"

using namespace substance_test;

namespace
{
// The system reached from the frame loop's slot and from loading.
class SubstanceFrameSteps : public ProceduralObjectsTest
{
protected:
    void SetUp() override
    {
        ProceduralObjectsTest::SetUp();
        CreateSubstanceSystem();
    }
    // The system is destroyed while the materials still exist; the base deletes them afterwards.
    void TearDown() override
    {
        DestroySubstanceSystem();
        ProceduralObjectsTest::TearDown();
    }
    // Counts only commands still waiting in the list. Once an update or a wait has handed the
    // batch over, they no longer show here.
    static size_t CountQueued(SubstanceSystem::CommandID id)
    {
        const SubstanceCommandList& list = GetSubstanceSystem()->GetWorkerList();
        size_t count = 0;
        for (size_t i = 0; i < list.count; ++i)
            count += list.data[i].id == id ? 1 : 0;
        return count;
    }
    // Materials of the caching behaviours write their outputs here.
    TemporaryCacheRoot m_Cache;
};

TEST_F(SubstanceFrameSteps, TheSystemIsTheFrameLoopsProceduralStepWhileItLives)
{
    ASSERT_EQ(GetProceduralMaterialModule(), GetSubstanceSystem());
    SubstanceCommand nothing;
    // An empty command is enough to give the frame something to hand over without involving a
    // material.
    nothing.id = SubstanceSystem::kNothing;
    GetSubstanceSystem()->PushWorkerCommand(nothing);
    GetProceduralMaterialModule()->Update();
    EXPECT_EQ(GetSubstanceSystem()->GetWorkerList().count, 0u) << "the frame handed the batch to the worker";
    // The batch is finished before the system is destroyed under it.
    GetSubstanceSystem()->WaitForCompletion();
    // TearDown calls this again, so destroying must also work when no system is left.
    DestroySubstanceSystem();
    EXPECT_EQ(GetProceduralMaterialModule(), nullptr);
}

TEST_F(SubstanceFrameSteps, LoadingCountsItsOperationsAndUpdatesTheSystemWhileItHasWork)
{
    ILoadingProcedurals& procedurals = GetLoadingProcedurals();
    // The counter is static and carries over between tests, so only its change is checked.
    int32_t before = SubstanceSystem::GetLoadCounter();
    procedurals.LoadStarted();
    EXPECT_EQ(SubstanceSystem::GetLoadCounter(), before + 1);

    EXPECT_FALSE(procedurals.HasWork());
    SubstanceCommand nothing;
    nothing.id = SubstanceSystem::kNothing;
    GetSubstanceSystem()->PushWorkerCommand(nothing);
    EXPECT_TRUE(procedurals.HasWork());
    // The loading step must run the system's update by itself; the test does not call Update here.
    GetPreloadManager().UpdatePreloadingSingleStep(0, 10);
    EXPECT_EQ(GetSubstanceSystem()->GetWorkerList().count, 0u) << "the loading step ran the system's update";
    GetSubstanceSystem()->WaitForCompletion();
}

TEST_F(SubstanceFrameSteps, MaterialsKeepTheLoadCounterOfTheirMaking)
{
    // Built without loading, because the counter is taken when the material is made and not when
    // it is loaded.
    ProceduralMaterial* before = NewMaterial(kSubstanceDoNothingNoCache, {}, false);
    const int32_t counted = SubstanceSystem::GetLoadCounter();
    GetLoadingProcedurals().LoadStarted();
    ProceduralMaterial* after = NewMaterial(kSubstanceDoNothingNoCache, {}, false);
    // A material made earlier keeps its number when another load starts, so the two differ by
    // exactly one.
    EXPECT_EQ(before->GetLoadCounter(), counted);
    EXPECT_EQ(after->GetLoadCounter(), counted + 1);
}

// A wait's progress record: the links it counted at its start out of the
// total, written out scaled while work remains; a record with nothing in
// total reads 1. The computations here link nothing, so the queue stays empty.
TEST_F(SubstanceFrameSteps, AWaitWritesItsProgressWhileWorkRemains)
{
    ProceduralMaterial* material = NewMaterial(kSubstanceGenerateAtLoad, {NewTexture(kTintedUid)});
    // The first wait gets the linking out of the way, so the rebuilds in the loop only compute and
    // leave the link counts alone.
    GetSubstanceSystem()->WaitForCompletion();
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    struct Case
    {
        float scale, total, done;
        bool work;
        float output;
    };
    // The output is scale * done / total: 0.5 * 1 / 4 = 0.125 and 2 * 1 / 1 = 2. A total of 0
    // gives a plain 1, without the scale of 0.5.
    const Case cases[] = {
        {0.5f, 4, 1, true, 0.125f},
        {0.5f, 0, 0, true, 1.0f},
        {2.0f, 1, 1, true, 2.0f},
        {0.5f, 4, 1, false, -7.0f}, // nothing to do: the output is left alone
    };
    for (const Case& c : cases)
    {
        // Without a rebuild the list is empty and the wait has no progress to write.
        if (c.work)
            material->RebuildTextures();
        // None of the cases with work can produce -7, so finding it afterwards means that nothing
        // was written.
        float output = -7.0f;
        SubstanceProgress progress;
        progress.output = &output;
        progress.scale = c.scale;
        progress.total = c.total;
        progress.done = c.done;
        GetSubstanceSystem()->WaitForCompletion(&progress);
        EXPECT_FALSE(GetSubstanceSystem()->IsProcessing());
        EXPECT_FLOAT_EQ(output, c.output) << c.scale << " " << c.total << " " << c.done;
        // The wait must leave both counts as they were passed in, since no link was added or
        // finished.
        EXPECT_FLOAT_EQ(progress.total, c.total);
        EXPECT_FLOAT_EQ(progress.done, c.done);
    }
}

TEST_F(SubstanceFrameSteps, ALoadedMaterialQueuesItsLinkingThenItsComputation)
{
    ProceduralMaterial* material = NewMaterial(kSubstanceGenerateAtLoad, {NewTexture(kTintedUid)});
    // Loading queues only the link request. The computation is not queued beside it, though the
    // material already counts one as pending.
    EXPECT_EQ(CountQueued(SubstanceSystem::kQueueForLinking), 1u);
    EXPECT_EQ(CountQueued(SubstanceSystem::kStartComputation), 0u);
    EXPECT_EQ(material->GetPendingComputations(), 1);
    // The material is still unlinked, so this request joins the one that is waiting: one command,
    // one pending computation.
    material->RebuildTextures();
    EXPECT_EQ(CountQueued(SubstanceSystem::kQueueForLinking), 1u) << "one link request per material";
    EXPECT_EQ(material->GetPendingComputations(), 1);

    GetSubstanceSystem()->WaitForCompletion();
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    EXPECT_EQ(material->GetPendingComputations(), 0);
    EXPECT_EQ(Texture(material, 0)->GetUploadState(), 4);

    // The material now has its handle, so a rebuild asks for a computation directly and skips the
    // linking. The second call finds the first still queued and adds nothing.
    material->RebuildTextures();
    material->RebuildTextures();
    EXPECT_EQ(CountQueued(SubstanceSystem::kStartComputation), 1u) << "two requests in a frame compute once";
    EXPECT_EQ(material->GetPendingComputations(), 1);
    GetSubstanceSystem()->WaitForCompletion();
    EXPECT_EQ(material->GetPendingComputations(), 0);
}

TEST_F(SubstanceFrameSteps, MaterialsThatAreNotGeneratedAtLoadWaitForTheirFirstRebuild)
{
    for (int32_t behavior : {kSubstanceDoNothingNoCache, kSubstanceCacheOnDemand, kSubstanceBakeAndDiscard})
    {
        ProceduralMaterial* material = NewMaterial(behavior, {NewTexture(kTintedUid)});
        // Loading alone must queue nothing for these behaviours. The check covers the whole list,
        // so each round has to start with an empty one.
        EXPECT_EQ(GetSubstanceSystem()->GetWorkerList().count, 0u) << behavior;
        material->RebuildTextures();
        EXPECT_EQ(CountQueued(SubstanceSystem::kQueueForLinking),
                  behavior == kSubstanceBakeAndDiscard ? 0u : 1u)
            << behavior << ": baked materials never rebuild in play mode";
        // Empties the list for the next behaviour.
        GetSubstanceSystem()->WaitForCompletion();
    }
}

TEST_F(SubstanceFrameSteps, ReloadingUnloadsComputedTexturesAndRebuildsThemInFull)
{
    ProceduralMaterial* material = NewMaterial(kSubstanceGenerateAtLoad, {NewTexture(kTintedUid)});
    // This material is loaded but never rebuilt, so its texture still shows the placeholder, state
    // 1, when the reload comes.
    ProceduralMaterial* waiting = NewMaterial(kSubstanceDoNothingNoCache, {NewTexture(kCheckerUid)});
    GetSubstanceSystem()->WaitForCompletion();
    ASSERT_EQ(Texture(material, 0)->GetUploadState(), 4);
    ASSERT_EQ(Texture(waiting, 0)->GetUploadState(), 1);

    ProceduralMaterial::ReloadAll(true, true);
    // No wait stands between the reload and this check, so the computation must be finished when
    // ReloadAll returns.
    EXPECT_EQ(Texture(material, 0)->GetUploadState(), 4) << "computed again";
    EXPECT_NE(material->GetFlags() & kSubstanceReloaded, 0u);
    EXPECT_EQ(Texture(waiting, 0)->GetUploadState(), 1) << "a placeholder is neither unloaded nor rebuilt";
    // The flag is set on both materials, so it tells that the reload reached them and not that
    // they were computed.
    EXPECT_NE(waiting->GetFlags() & kSubstanceReloaded, 0u);
    EXPECT_EQ(waiting->GetSubstanceHandle(), nullptr);
}
// The textures' own reloads (the device's resource reload, a new master
// texture limit) reach the procedural materials through the shader library's
// start-up.
TEST_F(SubstanceFrameSteps, ReloadingEveryTextureReloadsTheProceduralMaterials)
{
    // The limit is shared by all textures, so it is kept here and put back at the end without a
    // reload.
    const int limit = ::Texture::GetMasterTextureLimit();
    const struct
    {
        const char* what;
        // A plain function pointer lets both ways of reloading share one loop. It works because
        // neither lambda captures anything; the first has no use for the limit.
        void (*reload)(int limit);
    } reloads[] = {
        {"the device's reload", [](int) { ::Texture::ReloadAllTextures(true, true, false); }},
        {"a new master texture limit",
         [](int previous) { ::Texture::SetMasterTextureLimit(previous + 1, true); }},
    };
    for (const auto& row : reloads)
    {
        // Each row needs a fresh material, since the one from the row before already carries the
        // reloaded flag.
        ProceduralMaterial* material = NewMaterial(kSubstanceGenerateAtLoad, {NewTexture(kTintedUid)});
        GetSubstanceSystem()->WaitForCompletion();
        ASSERT_EQ(material->GetFlags() & kSubstanceReloaded, 0u) << row.what;
        row.reload(limit);
        EXPECT_NE(material->GetFlags() & kSubstanceReloaded, 0u) << row.what;
        EXPECT_EQ(Texture(material, 0)->GetUploadState(), 4) << row.what << ": computed again";
    }
    ::Texture::SetMasterTextureLimit(limit, false);
}

TEST_F(SubstanceFrameSteps, TextureInputRequestsAreServedOnTheMainThreadOrFilledRed)
{
    ProceduralTexture* compressed = NewTexture(kTintedUid);
    // With this format the texture exists but cannot supply pixels, which is the case that must be
    // reported.
    compressed->GetOutputInfo().Format = 0; // no CPU pixels to give
    ProceduralMaterial* material = NewMaterial(kSubstanceDoNothingNoCache, {compressed});
    struct Case
    {
        int32_t texture;
        const char* error;
    };
    const Case cases[] = {
        {compressed->GetInstanceID(),
         "ProceduralMaterial(Brick material): Unexpected error (Texture input is not "
         "in RAM), try a reimport"},
        {-424242, nullptr}, // no such texture
    };
    for (const Case& c : cases)
    {
        ReportCapture capture;
        // The fill value 0x33 differs from red in every channel, so a pixel that was not written
        // is noticed.
        std::vector<uint8_t> pixels(4 * 4 * 4, 0x33);
        // The row pitch is 4 pixels * 4 bytes = 16. The image refers to the vector's memory, so
        // the vector must outlive the request.
        ImageReference image(4, 4, 16, kTexFormatRGBA32, pixels.data());
        std::atomic<bool> served{false};
        // The request comes from a second thread, as the worker would make it, and is answered by
        // Update on this one. Joining right away would wait for a request that nobody serves, so
        // the loop below updates until the flag is set.
        std::thread worker(
            [&]
            {
                GetSubstanceSystem()->RequestTextureInput(material->GetInstanceID(), c.texture, &image);
                served.store(true);
            });
        while (!served.load())
        {
            GetSubstanceSystem()->Update(1);
            Thread::Sleep(0.001);
        }
        // The thread uses the locals of this round by reference and must have ended before they
        // are read or go out of scope.
        worker.join();
        for (size_t i = 0; i < pixels.size(); i += 4)
            ASSERT_EQ(std::vector<uint8_t>(pixels.begin() + i, pixels.begin() + i + 4),
                      (std::vector<uint8_t>{255, 0, 0, 255}))
                << "pixel " << i / 4;
        // For the missing texture only the red fill is checked, not the reports.
        if (c.error != nullptr)
        {
            EXPECT_EQ(capture.CountContaining(c.error), 1) << c.error;
        }
    }
}

TEST_F(SubstanceFrameSteps, AMaterialOfADamagedPackageBreaksWithItsMessage)
{
    SubstanceArchive* archive = Track(static_cast<SubstanceArchive*>(CreateObjectOfClass(184)));
    std::vector<uint8_t> package = BrickPackage();
    package[package.size() / 2] ^= 0xFF;
    package.resize(package.size() - 3);
    // The damaged bytes are still accepted here: a flipped byte in the middle and three missing at
    // the end show only when the worker links the package.
    ASSERT_TRUE(archive->SetPackage(package.data(), uint32_t(package.size())));
    ReportCapture capture;
    ProceduralMaterial* material =
        NewMaterial(kSubstanceGenerateAtLoad, {NewTexture(kTintedUid)}, true, archive);
    GetSubstanceSystem()->WaitForCompletion();
    EXPECT_TRUE(material->IsBroken());
    EXPECT_EQ(material->GetSubstanceHandle(), nullptr);
    // The linker cannot read the package's inputs.
    ASSERT_EQ(capture.CountContaining("Failed to initialize substance linker"), 1);
    // The report must carry the id of the material, so that the message leads to the object that
    // failed.
    for (const ReportCapture::Report& report : capture.Reports())
        if (report.message.find("Failed to initialize substance linker") != std::string::npos)
        {
            EXPECT_EQ(report.instanceID, material->GetInstanceID());
        }
    EXPECT_EQ(Texture(material, 0)->GetUploadState(), 1) << "its placeholder stays";

    // The broken state must stop the request before it is queued, or each rebuild would repeat the
    // failing link.
    material->RebuildTextures();
    EXPECT_EQ(GetSubstanceSystem()->GetWorkerList().count, 0u) << "a broken material is never queued again";
}

} // namespace
