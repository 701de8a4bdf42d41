/*
 * Drives the substance system from the main thread's side. Commands go to the worker through
 * PushWorkerCommand, while results and errors wait in the main thread's list until Update or
 * WaitForCompletion handles them. The fixture creates a new system for each test and destroys it
 * afterwards; the derived fixture adds a package so that the worker has real prototypes to link
 * and compute. The budget test at the start needs no system and checks a raw byte record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "runtime/shaders/substance/SubstanceLinking.h"
#include "tests/shaders/substance/SubstanceTestSupport.h"
#include "tests/support/ReportCapture.h"

using namespace substance_test;

namespace
{
TEST(SubstanceBudget, ProcessorCodesFollowTheUsage)
{
    struct Case
    {
        int processors, usage, lastBusyIndex; // indices 0 .. lastBusyIndex get 9
    };
    // Usage 2 gives code 9 to half of the processors but to no fewer than one: 6 processors mark
    // indices 0 to 2, while 0 or 1 processors still mark index 0. Usage 1 marks index 0 alone, and
    // usages 0 and 3 mark all 32 indices whatever the processor count.
    const Case cases[] = {{8, 1, 0}, {6, 2, 2}, {0, 2, 0}, {1, 2, 0}, {4, 0, 31}, {4, 3, 31}};
    for (const Case& c : cases)
    {
        // The array starts uninitialised, so the builder has to write the zeros checked below as
        // well. One code byte per processor index sits at offsets 4 to 35, and the 64-bit memory
        // size at offset 72.
        uint8_t record[112];
        BuildSubstanceBudget(record, c.processors, c.usage, 0x4000000);
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(record[4 + k], k <= c.lastBusyIndex ? 9 : 1)
                << c.processors << "/" << c.usage << " #" << k;
        uint64_t memory = 0;
        std::memcpy(&memory, record + 72, 8);
        EXPECT_EQ(memory, 0x4000000u);
        // The OR of these bytes is zero just when each of them is zero.
        EXPECT_EQ(record[0] | record[36] | record[71] | record[80] | record[111], 0);
    }
}

class SubstanceSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateSubstanceSystem(); }
    void TearDown() override { DestroySubstanceSystem(); }
    SubstanceSystem& System() { return *GetSubstanceSystem(); }

    // One finished result of a material, as the worker sends it.
    void SendResult(int32_t material, int32_t texture)
    {
        SubstanceOutputResult result;
        // 64 bytes hold 4 x 4 pixels of four bytes each. The buffer comes from the system's own
        // allocator, because a result handed over this way is no longer owned by the test.
        result.buffer = SubstanceSystem::OnMalloc(64, 16);
        result.width = 4;
        result.height = 4;
        SubstanceCommand command;
        command.id = SubstanceSystem::kResult;
        command.at8.words[0] = material;
        command.at8.words[1] = texture;
        // The command carries the result as raw bytes in at16, so the structure is copied in
        // bytewise and has to fit there.
        std::memcpy(command.at16, &result, sizeof(result));
        System().PushMainThreadCommand(command, true);
    }
};

TEST_F(SubstanceSystemTest, ErrorsAreLoggedOnTheMainThreadWithTheMaterialsName)
{
    ReportCapture capture;
    // No material has the instance ID 77, so the name in the message becomes INVALID and the
    // report carries instance ID 0; the 3 comes back as the error code.
    System().ReportError("Failed to start substance computation", 77, 3);
    EXPECT_EQ(capture.Count(), 0u) << "nothing is logged before the frame update";
    System().Update(1);
    ASSERT_EQ(
        capture.CountContaining("Failed to start substance computation Material(INVALID) Error Code (3)"), 1);
    EXPECT_EQ(capture.Reports()[0].mode, 1u);
    EXPECT_EQ(capture.Reports()[0].instanceID, 0);
    EXPECT_FALSE(System().IsProcessing());
}

TEST_F(SubstanceSystemTest, FortyMaterialsAreIntegratedAFrameAndTheFenceFollowsTheLast)
{
    // Sending from the highest ID down separates arrival order from ID order. Material 41 arrives
    // first, yet it is the one left over when a frame takes 40 of the 41.
    for (int32_t material = 41; material >= 1; --material)
        SendResult(material, 1000 + material);
    System().Update(1);
    EXPECT_EQ(System().GetMaterialsWithResults(), 1u) << "the highest instance ID waits";
    EXPECT_EQ(System().GetOutstandingResults(), 1);
    EXPECT_EQ(System().GetPendingCommands(), 0) << "no fence while results wait";
    System().Update(1);
    EXPECT_EQ(System().GetMaterialsWithResults(), 0u);
    EXPECT_TRUE(System().IsProcessing()) << "until the worker has waited for the fence";
    System().WaitForCompletion();
    EXPECT_FALSE(System().IsProcessing());
}

TEST_F(SubstanceSystemTest, AFrameWithNothingToIntegrateInsertsNoFence)
{
    System().Update(1);
    EXPECT_FALSE(System().IsProcessing());
    EXPECT_EQ(System().GetPendingCommands(), 0);
}

TEST_F(SubstanceSystemTest, LongListsGiveTheirBufferBack)
{
    // 32 and 33 lie on the two sides of the limit. A list of 32 keeps its buffer after execution;
    // the 33rd command doubles the capacity to 64, and execution then frees that buffer and leaves
    // capacity 0.
    for (size_t count : {32u, 33u})
    {
        SubstanceCommandList list;
        for (size_t i = 0; i < count; ++i)
            list.Append().id = SubstanceSystem::kNothing;
        EXPECT_EQ(list.capacity, count == 32 ? 32u : 64u);
        System().ExecuteCommands(list);
        EXPECT_EQ(list.count, 0u);
        EXPECT_EQ(list.capacity, count == 32 ? 32u : 0u) << count;
    }
}

// The worker links and computes jobs that the main thread hands over, and
// the results travel back through the main list.
class SubstanceSystemThreads : public SubstanceSystemTest
{
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so the system has to be created by this explicit
        // call.
        SubstanceSystemTest::SetUp();
        std::vector<uint8_t> package = BrickPackage();
        ASSERT_TRUE(m_Archive.SetPackage(package.data(), uint32_t(package.size())));
    }
    // TearDown runs before the fixture's members are destroyed, so the system is gone before the
    // archive whose package its jobs use.
    SubstanceArchive m_Archive;
};

TEST_F(SubstanceSystemThreads, JobsLinkAndComputeOnTheWorker)
{
    ReportCapture capture;
    for (int32_t material = 1; material <= 3; ++material)
    {
        SubstanceCommand link;
        link.id = SubstanceSystem::kQueueForLinking;
        // The state is a temporary that ends with this statement, so the job must hold by itself
        // whatever the worker needs later.
        link.at8.pointer = SubstanceSystem::NewJob(BrickState(m_Archive, material, 100 * material));
        System().PushWorkerCommand(link);
    }
    // The three commands before this one just queue their jobs. This one must come last, because
    // it links what the queue holds at that point; the queue is expected to be empty afterwards.
    SubstanceCommand pack;
    pack.id = SubstanceSystem::kPackQueued;
    System().PushWorkerCommand(pack);
    System().WaitForCompletion();
    EXPECT_TRUE(System().GetLinkQueue().empty());

    ProceduralMaterialState state = BrickState(m_Archive, 9, 900);
    std::vector<ProceduralMaterialState*> batch = {&state};
    // Linking here on the calling thread gives the state its linked data before jobs are made from
    // it for computation.
    PackSubstances(batch);
    ASSERT_NE(state.GetLinkedData(), nullptr);
    for (int round = 0; round < 3; ++round)
    {
        SubstanceCommand compute;
        compute.id = SubstanceSystem::kStartComputation;
        compute.at8.pointer = SubstanceSystem::NewJob(state);
        System().PushWorkerCommand(compute);
        // The worker may or may not have finished when this frame runs. Results are integrated
        // either here or in the wait below, and both ways must end with nothing outstanding.
        System().Update(1);
        System().WaitForCompletion();
        EXPECT_FALSE(System().IsProcessing());
        EXPECT_EQ(System().GetOutstandingResults(), 0);
    }
    EXPECT_EQ(System().GetActiveLinkedData(), state.GetLinkedData())
        << "the computed data holds the large budget";
    EXPECT_EQ(capture.CountContaining("Failed"), 0);
}

TEST_F(SubstanceSystemThreads, ErrorsFromTheWorkerWaitForTheLock)
{
    ReportCapture capture;
    ProceduralMaterialState state = BrickState(m_Archive, 5, 500);
    std::vector<ProceduralMaterialState*> batch = {&state};
    PackSubstances(batch);
    ASSERT_NE(state.GetLinkedData(), nullptr);
    state.m_Inputs[2].internalType = 7; // a type the kit does not take
    // The flag puts the input among those to be applied, so each of the four computations meets
    // the unknown type and reports it once.
    state.m_Inputs[2].flags |= kSubstanceInputMustApply;
    for (int round = 0; round < 4; ++round)
    {
        SubstanceCommand compute;
        compute.id = SubstanceSystem::kStartComputation;
        compute.at8.pointer = SubstanceSystem::NewJob(state);
        System().PushWorkerCommand(compute);
    }
    // There was no frame update since the jobs were pushed, so the wait itself has to log the
    // errors collected from the worker.
    System().WaitForCompletion();
    EXPECT_EQ(capture.CountContaining("Unsupported substance input type Material(INVALID) Error Code (0)"),
              4);
}

// A computation of two image inputs asks the main thread for each image in
// turn, and a frame serves one request at most: after one frame the worker
// waits for the second image, and destroying the system then still ends.
TEST_F(SubstanceSystemThreads, DestroyingTheSystemWhileTheWorkerWaitsForAnImageEnds)
{
    ProcTexPackageWriter writer;
    writer.AddPrototype("Pair")
        .IntegerInput("$outputsize", kSizeUid, 8, 1, 1)
        .ImageInput("first", 13)
        .ImageInput("second", 14)
        .AddOutput(110)
        .Image(13)
        .Image(14)
        .Blend(0.5f);
    const std::vector<uint8_t> package = writer.Write();
    SubstanceArchive archive;
    ASSERT_TRUE(archive.SetPackage(package.data(), uint32_t(package.size())));
    ProceduralMaterialState state;
    state.m_MaterialInstanceID = 7;
    state.m_PrototypeName = "Pair";
    state.SetPackageData(archive.GetPackageData());
    state.m_Inputs = {Input("$outputsize", 8, 0), Input("first", 5, 1), Input("second", 5, 2)};
    // Sizes are given as powers of two: 1 stands for 2 pixels a side, as 3 stands for the 8 of the
    // brick package.
    state.m_Inputs[0].value.scalar[0] = 1;
    state.m_Inputs[0].value.scalar[1] = 1;
    state.m_InputImages.resize(2); // no textures: each request is answered red
    state.m_OutputInfos = {Output(4242, 110)};
    std::vector<ProceduralMaterialState*> batch = {&state};
    PackSubstances(batch);
    ASSERT_NE(state.GetLinkedData(), nullptr);

    SubstanceCommand compute;
    compute.id = SubstanceSystem::kStartComputation;
    compute.at8.pointer = SubstanceSystem::NewJob(state);
    System().PushWorkerCommand(compute);
    state.SetLinkedData(nullptr); // the job holds the data now
    System().Update(1);
    // If the worker had not asked for an image by the time of the update, that frame served
    // nothing and this loop ends at the first request instead of the second. Either way a request
    // is open when the system is destroyed.
    while (!System().IsWaitingForTextureInput())
        Thread::Sleep(0.001);
    // TearDown calls this function once more, so it also has to cope with a system that no longer
    // exists.
    DestroySubstanceSystem();
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
}
} // namespace
