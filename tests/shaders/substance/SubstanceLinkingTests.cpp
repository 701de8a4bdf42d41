/*
 * Links brick materials and checks the pixels they then compute. A test puts states in m_States,
 * adjusts their inputs, outputs or flags, calls Pack to link them as one batch, and calls Compute
 * to run one state and look at its pixels. The archive holds the package the states are built on,
 * and the substance system, created afresh for each test, holds the current results. What shapes
 * the linked data, such as wired constants or shuffle settings, has to be set before Pack.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "runtime/shaders/substance/SubstanceLinking.h"
#include "tests/shaders/substance/SubstanceTestSupport.h"
#include "tests/support/ReportCapture.h"

using namespace substance_test;

namespace
{
class SubstanceLinkingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateSubstanceSystem();
        std::vector<uint8_t> package = BrickPackage();
        ASSERT_TRUE(m_Archive.SetPackage(package.data(), uint32_t(package.size())));
    }
    // The members are destroyed after TearDown returns, when the system is already gone, so result
    // buffers and states are let go here first.
    void TearDown() override
    {
        FreeResults(m_Results);
        m_States.clear();
        DestroySubstanceSystem();
    }
    // Hands over every state in m_States, including one packed before. The pointers are gathered
    // anew on each call because push_back can move the vector's elements, which also ends the life
    // of a reference to a state.
    void Pack()
    {
        std::vector<ProceduralMaterialState*> batch;
        for (ProceduralMaterialState& state : m_States)
            batch.push_back(&state);
        PackSubstances(batch);
    }
    // Runs one computation and answers its results.
    SubstanceOutputResults& Compute(ProceduralMaterialState& state)
    {
        FreeResults(m_Results);
        SubstanceOutputResults& current = GetSubstanceSystem()->GetCurrentResults();
        EXPECT_TRUE(state.StartComputation(current));
        // The copy takes the buffer pointers and the clear then empties the system's map without
        // freeing them, so m_Results is left as their owner. Callers get a reference to m_Results
        // itself, so the next Compute frees what an earlier caller still sees through it.
        m_Results = current;
        current.clear();
        return m_Results;
    }

    SubstanceArchive m_Archive;
    std::vector<ProceduralMaterialState> m_States;
    SubstanceOutputResults m_Results;
};

TEST_F(SubstanceLinkingTest, LinkedOutputsComputeTheKitsPixels)
{
    m_States.push_back(BrickState(m_Archive, 1, 500));
    Pack();
    ProceduralMaterialState& state = m_States[0];
    ASSERT_EQ(state.m_Flags & kSubstanceBroken, 0u);
    ASSERT_NE(state.GetLinkedData(), nullptr);
    EXPECT_NE(state.m_Flags & kSubstanceLinkedPending, 0u);
    EXPECT_EQ(state.GetLinkedData()->pendingUsers.load(), 1);
    EXPECT_EQ(state.GetLinkedData()->references.load(), 1) << "the creator's reference went";
    EXPECT_EQ(state.m_Inputs[2].internalIdentifier, kTintUid) << "the identifier step asked the kit";
    EXPECT_EQ(state.m_Inputs[2].internalIndex, 2u);
    EXPECT_NE(state.m_OutputInfos[0].GetLinkedUID(), kTintedUid) << "the shuffle's uid";
    EXPECT_EQ(uint32_t(state.m_OutputInfos[0].preShuffleUID), kTintedUid);

    SubstanceOutputResults& results = Compute(state);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[500].width, 8);
    // The tint's 0.5 and 0.25 become 127.5 and 63.75 of 255, stored as 128 and 64.
    EXPECT_EQ(Pixel(results[500], 0), (std::vector<uint8_t>{255, 128, 64, 255}));
    // Alpha comes from the first channel (AlphaSourceIsGrayscale by default).
    EXPECT_EQ(Pixel(results[501], 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(results[501], 4), (std::vector<uint8_t>{255, 255, 255, 255}));
    for (const SubstanceInput& input : state.m_Inputs)
        EXPECT_EQ(input.flags & (kSubstanceInputMustApply | kSubstanceInputChanged), 0u);

    // Both textures hold data now: a new tint recomputes only what it alters.
    for (SubstanceOutputInfo& info : state.m_OutputInfos)
        info.hasData = true;
    state.m_Inputs[2].value.scalar[1] = 1.0f;
    // Writing the value directly marks nothing, so the flag must be set by hand or
    // StartComputation finds no work. Output 501 does not depend on the tint, so one result comes
    // back.
    state.m_Inputs[2].flags |= kSubstanceInputChanged;
    SubstanceOutputResults& tinted = Compute(state);
    ASSERT_EQ(tinted.size(), 1u);
    EXPECT_EQ(Pixel(tinted[500], 0), (std::vector<uint8_t>{255, 255, 64, 255}));

    // Nothing marked, nothing missing: nothing starts.
    FreeResults(m_Results);
    EXPECT_FALSE(state.StartComputation(GetSubstanceSystem()->GetCurrentResults()));
    EXPECT_TRUE(GetSubstanceSystem()->GetCurrentResults().empty());
    state.m_Flags |= kSubstanceReadable;
    EXPECT_EQ(Compute(state).size(), 2u) << "a readable material recomputes every output";
}

TEST_F(SubstanceLinkingTest, TwoMaterialsOfOnePrototypeShareTheLinkedDataWithTheirOwnUids)
{
    m_States.push_back(BrickState(m_Archive, 1, 500));
    m_States.push_back(BrickState(m_Archive, 2, 600));
    // Red 0 tells this material's pixels from the first one's; alpha follows red, so the expected
    // pixel ends in 0.
    m_States[1].m_Inputs[2].value.scalar[0] = 0.0f;
    Pack();
    ASSERT_EQ((m_States[0].m_Flags | m_States[1].m_Flags) & kSubstanceBroken, 0u);
    EXPECT_EQ(m_States[0].GetLinkedData(), m_States[1].GetLinkedData());
    EXPECT_EQ(m_States[0].GetLinkedData()->pendingUsers.load(), 2);
    EXPECT_NE(m_States[0].m_Inputs[2].linkUID, m_States[1].m_Inputs[2].linkUID)
        << "the second push renamed its inputs through the callback";
    EXPECT_NE(m_States[0].m_Inputs[2].internalIndex, m_States[1].m_Inputs[2].internalIndex);
    EXPECT_NE(uint32_t(m_States[0].m_OutputInfos[0].preShuffleUID),
              uint32_t(m_States[1].m_OutputInfos[0].preShuffleUID));
    // The second material runs first, so the 255 in the first one's red shows that a run leaves
    // the other's inputs alone although both use one linked data.
    EXPECT_EQ(Pixel(Compute(m_States[1])[600], 0), (std::vector<uint8_t>{0, 128, 64, 0}));
    EXPECT_EQ(Pixel(Compute(m_States[0])[500], 0), (std::vector<uint8_t>{255, 128, 64, 255}));
}

TEST_F(SubstanceLinkingTest, ASingleStoredPrototypeLinksOnceIntoItsPackage)
{
    m_States.push_back(BrickState(m_Archive, 1, 500));
    // A batch of one with this flag saves its linked data in the archive under the prototype's
    // name. The record then points at the package's bytes and does not own them.
    m_States[0].m_Flags |= kSubstanceStoreLinkedData;
    Pack();
    ASSERT_TRUE(m_Archive.HasLinkedBinaryData("Brick"));
    EXPECT_EQ(m_States[0].GetLinkedData()->data, m_Archive.GetLinkedBinaryData("Brick"));
    EXPECT_EQ(m_States[0].GetLinkedData()->packageOwnsData, 1);

    ProceduralMaterialState again = BrickState(m_Archive, 2, 600);
    again.m_Flags |= kSubstanceStoreLinkedData;
    // A list of its own keeps this a batch of one; Pack would add m_States[0] and make it two.
    std::vector<ProceduralMaterialState*> batch = {&again};
    ReportCapture capture;
    PackSubstances(batch);
    EXPECT_EQ(capture.CountContaining("already has it"), 0) << "no second save";
    ASSERT_NE(again.GetLinkedData(), nullptr);
    EXPECT_EQ(again.GetLinkedData()->data, m_Archive.GetLinkedBinaryData("Brick"));
    EXPECT_EQ(Pixel(Compute(again)[600], 0), (std::vector<uint8_t>{255, 128, 64, 255}));

    // In a batch of two the data is the record's own copy, freed with it.
    m_States.push_back(BrickState(m_Archive, 3, 700));
    m_States[0].SetLinkedData(nullptr);
    Pack();
    EXPECT_NE(m_States[0].GetLinkedData()->data, m_Archive.GetLinkedBinaryData("Brick"));
    EXPECT_EQ(m_States[0].GetLinkedData()->packageOwnsData, 0);
}

TEST_F(SubstanceLinkingTest, InputsMissingFromTheLinkedDataBreakTheirMaterial)
{
    m_States.push_back(BrickState(m_Archive, 1, 500));
    m_States.push_back(BrickState(m_Archive, 2, 600));
    m_States[0].m_Inputs.push_back(Input("gone", 0, 0));
    m_States[0].m_Inputs.back().internalIdentifier = 4242;
    for (SubstanceInput& input : m_States[0].m_Inputs)
        input.internalIdentifier = input.internalIdentifier == 0 ? 1 : input.internalIdentifier;
    // The three real inputs carry the kit's uids, so 4242 is the one identifier the linked data
    // can't match.
    m_States[0].m_Inputs[0].internalIdentifier = kSizeUid;
    m_States[0].m_Inputs[1].internalIdentifier = kSeedUid;
    m_States[0].m_Inputs[2].internalIdentifier = kTintUid;
    ReportCapture capture;
    Pack();
    EXPECT_NE(m_States[0].m_Flags & kSubstanceBroken, 0u);
    EXPECT_EQ(m_States[0].GetLinkedData(), nullptr);
    EXPECT_EQ(capture.CountContaining("Failed to pack substances (SubstanceInputDesc)"), 1);
    EXPECT_EQ(m_States[1].m_Flags & kSubstanceBroken, 0u) << "the failure is that material's alone";
    // A broken material answers true, whereas a linked one with nothing marked answers false, so
    // true alone does not promise pixels.
    EXPECT_TRUE(m_States[0].StartComputation(GetSubstanceSystem()->GetCurrentResults()))
        << "broken: nothing to do";
}

TEST_F(SubstanceLinkingTest, WiredConstantsLeaveTheInputListWithoutBreaking)
{
    m_States.push_back(BrickState(m_Archive, 1, 500));
    ProceduralMaterialState& state = m_States[0];
    state.m_Flags |= kSubstanceConstantsWired;
    // Sizes are given as powers of two: 1 gives 2^1 = 2 and 2 gives 2^2 = 4. They are set before
    // Pack, which wires them into the linked data.
    state.m_Inputs[0].value.scalar[0] = 1; // 2 x 4
    state.m_Inputs[0].value.scalar[1] = 2;
    Pack();
    ASSERT_EQ(state.m_Flags & kSubstanceBroken, 0u);
    // Index -1 marks an input the kit no longer takes. It is accepted here because the constants
    // are wired; otherwise an input missing from the linked data breaks its material.
    EXPECT_EQ(state.m_Inputs[0].internalIndex, uint32_t(-1));
    EXPECT_EQ(state.m_Inputs[2].internalIndex, 0u) << "tint is the kit's only input";
    SubstanceOutputResults& results = Compute(state);
    EXPECT_EQ(results[500].width, 2);
    EXPECT_EQ(results[500].height, 4);
}

TEST_F(SubstanceLinkingTest, NormalMapsStoredAlphaFirstTakeTheInvertedGreen)
{
    m_States.push_back(BrickState(m_Archive, 1, 500));
    SubstanceOutputInfo& info = m_States[0].m_OutputInfos[0];
    info.usageMode = 3;
    info.outputTextureFormat = 5;
    Pack();
    ASSERT_EQ(m_States[0].m_Flags & kSubstanceBroken, 0u);
    // Tint (1, 0.5, 0.25): entry 0 holds red, entries 1 to 3 one minus green.
    EXPECT_EQ(Pixel(Compute(m_States[0])[500], 0), (std::vector<uint8_t>{255, 128, 128, 128}));
}

TEST_F(SubstanceLinkingTest, AlphaComesFromTheNamedSourceOrTheOutputItself)
{
    m_States.push_back(BrickState(m_Archive, 1, 500));
    ProceduralMaterialState& state = m_States[0];
    state.m_OutputInfos.push_back(Output(502, kGreyUid));
    state.m_OutputInfos[2].Type = 7;
    // AlphaSource is matched against the Type of the outputs: 7 finds the one just added, while
    // the 9 below finds none.
    state.m_OutputInfos[0].AlphaSource = 7; // the checker's alpha from the grey
    // The uid of the source sits in the upper 32 bits.
    state.m_OutputInfos[0].m_AlphaSourceUID = uint64_t(kGreyUid) << 32;
    state.m_OutputInfos[1].AlphaSource = 9; // names no output: its own alpha
    state.m_OutputInfos[1].m_AlphaSourceIsInverted = true;
    Pack();
    ASSERT_EQ(state.m_Flags & kSubstanceBroken, 0u);
    SubstanceOutputResults& results = Compute(state);
    EXPECT_EQ(Pixel(results[500], 0), (std::vector<uint8_t>{255, 128, 64, 128}));
    EXPECT_EQ(Pixel(results[501], 0), (std::vector<uint8_t>{0, 0, 0, 255})) << "levels invert the alpha only";
}

TEST_F(SubstanceLinkingTest, CachedOutputsAreServedWithoutTheKit)
{
    TemporaryCacheRoot root;
    m_States.push_back(BrickState(m_Archive, 1, 500));
    m_States[0].m_LoadingBehavior = kSubstanceCacheAtLoad;
    Pack();
    Compute(m_States[0]);
    EXPECT_NE(m_States[0].m_Flags & kSubstanceCached, 0u);
    // Built with the same arguments as the first state, so it looks in the same cache folder. On a
    // miss it would have no linked data to compute from.
    ProceduralMaterialState fresh = BrickState(m_Archive, 1, 500);
    fresh.m_LoadingBehavior = kSubstanceCacheAtLoad;
    SubstanceOutputResults& cached = Compute(fresh); // never linked: only the cache can serve it
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(Pixel(cached[500], 0), (std::vector<uint8_t>{255, 128, 64, 255}));
}
} // namespace
