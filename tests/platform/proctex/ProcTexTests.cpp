/*
 * Drives the texture kit from end to end: a package built in memory is pushed to the linker, its
 * outputs are shuffled and selected, the linked bytes are opened by the engine, and pushed outputs
 * are rendered and compared byte by byte. The fixture holds the linker, the engine and the opened
 * handle, and its callbacks record renamed uids and take over delivered buffers. Calls must keep
 * that order, since shuffling needs a pushed package and rendering needs opened data. Other tests
 * check the errors for wrong calls and damaged bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "platform/proctex/ProcTex.h"
#include "platform/proctex/ProcTexRender.h"
#include "tools/proctexpack/ProcTexPackageWriter.h"

namespace
{
using Colour = ProcTexPackageWriter::Colour;

// Input uids stay below 100 and output uids start there; the rename test tells the two kinds apart
// by that limit. It also takes kGradientUid as the highest uid in the package.
constexpr uint32_t kSizeUid = 10, kSeedUid = 11, kTintUid = 12;
constexpr uint32_t kTintedUid = 100, kCheckerUid = 101, kNoiseUid = 102, kBlendUid = 103, kGradientUid = 104;

// One prototype, 8 x 8 by default: a white constant tinted by "tint", a 2 x 2
// checker, noise, a blend of black and white, and a ramp along x.
std::vector<uint8_t> BrickPackage(int32_t sizeLog2 = 3)
{
    ProcTexPackageWriter writer;
    ProcTexPackageWriter::Prototype& brick = writer.AddPrototype("Brick");
    // The order of these inputs matters: the tests set them by index, with size at 0, seed at 1
    // and tint at 2. Sizes are powers of two, so the default 3 gives 8 pixels a side.
    brick.IntegerInput("$outputsize", kSizeUid, PROCTEX_INPUT_INTEGER2, sizeLog2, sizeLog2)
        .IntegerInput("$randomseed", kSeedUid, PROCTEX_INPUT_INTEGER1, 0)
        .FloatInput("tint", kTintUid, PROCTEX_INPUT_FLOAT4, {1.0f, 0.5f, 0.25f, 1.0f});
    // White times the tint is the tint itself, so the expected bytes can be read straight from the
    // input's value.
    brick.AddOutput(kTintedUid).Constant({1, 1, 1, 1}).Tint(kTintUid);
    brick.AddOutput(kCheckerUid).Checker(2, {0, 0, 0, 1}, {1, 1, 1, 1});
    brick.AddOutput(kNoiseUid).Noise(4, 7);
    // Blend takes the two colours before it and leaves one, as a program must: half of 0 and half
    // of 1 give 0.5 in all four channels.
    brick.AddOutput(kBlendUid).Constant({0, 0, 0, 0}).Constant({1, 1, 1, 1}).Blend(0.5f);
    brick.AddOutput(kGradientUid).Gradient(0, {0, 0, 0, 1}, {1, 1, 1, 1});
    return writer.Write();
}

// Channel k reads component k of the same output, and the levels 0 and 1 leave the value as it is.
proctex_shuffle_desc Straight(uint32_t uid)
{
    proctex_shuffle_desc desc{};
    for (int k = 0; k < 4; ++k)
        desc.channels[k] = {int32_t(uid), k, 0.0f, 1.0f};
    return desc;
}

// Holds a copy of the result, while the pixels stay in the buffer it points to. That buffer
// belongs to the test and must be freed once.
struct Delivered
{
    uint32_t uid;
    proctex_output_result result;
};

// Links packages and opens the result, recording renames and deliveries.
class ProcTexTest : public ::testing::Test
{
protected:
    // The rename callback gets no user pointer, so its records cannot live in the fixture object.
    // They outlast each test, and SetUp clears them.
    static std::vector<std::array<uint32_t, 3>>& Renames()
    {
        static std::vector<std::array<uint32_t, 3>> renames;
        return renames;
    }
    static void OnRename(proctex_linker_context*, unsigned kind, unsigned oldUid, unsigned newUid)
    {
        Renames().push_back({kind, oldUid, newUid});
    }
    static void* Allocate(size_t size, size_t alignment, void* user)
    {
        ProcTexTest* self = static_cast<ProcTexTest*>(user);
        if (self->m_FailAllocation)
            return nullptr;
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 340
        // bytes at alignment 16 become 352.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    static void Deliver(proctex_handle*, unsigned uid, const proctex_output_result* result, void* user)
    {
        // The buffer came from Allocate and is kept here, not freed. Render frees it before the
        // next picture, or TearDown does at the end.
        static_cast<ProcTexTest*>(user)->m_Delivered.push_back({uid, *result});
    }

    void SetUp() override
    {
        Renames().clear();
        ASSERT_EQ(proctex_linker_context_init(&m_Context, PROCTEX_LINKER_VERSION, PROCTEX_LINKER_PLATFORM),
                  0);
        // The callback goes in as an untyped pointer, so the compiler cannot check it: the
        // signature of OnRename must be kept right by hand.
        ASSERT_EQ(proctex_linker_context_set_callback(m_Context, PROCTEX_LINKER_CALLBACK_UID_CHANGED,
                                                      reinterpret_cast<void*>(&OnRename)),
                  0);
        ASSERT_EQ(proctex_linker_handle_init(&m_Linker, m_Context), 0);
        // The fixture itself is the user pointer, which is how the static callbacks reach
        // m_Delivered and m_FailAllocation.
        proctex_callbacks callbacks{&Allocate, &Deliver, this};
        ASSERT_EQ(proctex_context_init(&m_Engine, &callbacks), 0);
    }
    void TearDown() override
    {
        for (Delivered& delivered : m_Delivered)
            std::free(delivered.result.buffer);
        // The handle is null in tests that never open linked data. When there is one it goes
        // before the engine context it was opened with.
        if (m_Handle != nullptr)
            proctex_handle_release(m_Handle);
        proctex_context_release(m_Engine);
        proctex_linker_handle_release(m_Linker);
        proctex_linker_context_release(m_Context);
    }

    // Shuffles each output straight, selects it and opens the linked data;
    // answers the shuffled uids by output.
    std::map<uint32_t, unsigned> LinkStraight(std::initializer_list<uint32_t> outputs, unsigned mipmaps = 1)
    {
        std::map<uint32_t, unsigned> shuffled;
        for (uint32_t uid : outputs)
        {
            proctex_shuffle_desc desc = Straight(uid);
            // EXPECT stands here because the fatal ASSERT macros work only in functions that
            // return void. The format asked for is DXT5, yet the rendered results come back as
            // RGBA.
            EXPECT_EQ(proctex_linker_handle_shuffle_output(m_Linker, &shuffled[uid], PROCTEX_FORMAT_DXT5,
                                                           mipmaps, 2, &desc),
                      0);
        }
        // The selection is emptied first, so that just the outputs named here are linked.
        EXPECT_EQ(proctex_linker_handle_select_outputs(m_Linker, PROCTEX_SELECT_NONE, 0), 0);
        // Outputs are selected by the uid they have in the package, whereas rendering takes the
        // shuffled uid.
        for (uint32_t uid : outputs)
            EXPECT_EQ(proctex_linker_handle_select_outputs(m_Linker, PROCTEX_SELECT_ONE, uid), 0);
        Open();
        return shuffled;
    }
    void Open()
    {
        const void* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(proctex_linker_handle_link(m_Linker, &data, &size), 0);
        // The linked bytes are copied into a member, so they stay in place as long as the handle
        // that was opened on them. The damage test also cuts and changes copies of them.
        m_Linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        ASSERT_EQ(proctex_handle_init(&m_Handle, m_Engine, m_Linked.data(), m_Linked.size(), nullptr), 0);
    }
    // Asks for descriptions by rising index until the call fails. The size of the vector is the
    // next index, so the result is in index order.
    std::vector<proctex_input_desc> Inputs()
    {
        std::vector<proctex_input_desc> inputs;
        proctex_input_desc desc{};
        while (proctex_handle_get_input_desc(m_Handle, unsigned(inputs.size()), &desc) == 0)
            inputs.push_back(desc);
        return inputs;
    }
    // Frees the buffers of earlier renders first, so a pointer from one call is dead after the
    // next. A test that compares two renders must copy the first.
    const uint8_t* Render(unsigned uid)
    {
        for (Delivered& delivered : m_Delivered)
            std::free(delivered.result.buffer);
        m_Delivered.clear();
        EXPECT_EQ(proctex_handle_push_outputs(m_Handle, PROCTEX_OUTPUTS_PUSH, &uid, 1, 0), 0);
        EXPECT_EQ(proctex_handle_start(m_Handle, 0), 0);
        // The picture has to be there when start returns, because nothing here waits for it.
        EXPECT_EQ(m_Delivered.size(), 1u);
        return m_Delivered.empty() ? nullptr : static_cast<const uint8_t*>(m_Delivered.back().result.buffer);
    }

    proctex_linker_context* m_Context = nullptr;
    proctex_linker_handle* m_Linker = nullptr;
    proctex_context* m_Engine = nullptr;
    proctex_handle* m_Handle = nullptr;
    std::vector<uint8_t> m_Linked;
    std::vector<Delivered> m_Delivered;
    // When set, Allocate answers null, which lets a test see how a start fails for lack of memory.
    bool m_FailAllocation = false;
};

TEST_F(ProcTexTest, RendersEachNodeKindAsRgbaBytes)
{
    std::vector<uint8_t> package = BrickPackage();
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    std::map<uint32_t, unsigned> uid = LinkStraight({kTintedUid, kCheckerUid, kBlendUid, kGradientUid});

    const uint8_t* tinted = Render(uid[kTintedUid]);
    ASSERT_NE(tinted, nullptr);
    const proctex_output_result& result = m_Delivered.back().result;
    EXPECT_EQ(result.width, 8);
    EXPECT_EQ(result.height, 8);
    EXPECT_EQ(result.format, PROCTEX_FORMAT_RGBA) << "every output comes back as RGBA bytes";
    EXPECT_EQ(result.mipmaps, 1);
    // The tint 1, 0.5, 0.25, 1 becomes 255, 128, 64, 255: 127.5 and 63.75 both go up.
    EXPECT_EQ(std::vector<uint8_t>(tinted, tinted + 4), (std::vector<uint8_t>{255, 128, 64, 255}));
    // Pixel 63 is the last of the 8 x 8, so the tint is seen to reach the far corner.
    EXPECT_EQ(std::vector<uint8_t>(tinted + 63 * 4, tinted + 64 * 4),
              (std::vector<uint8_t>{255, 128, 64, 255}));

    const uint8_t* checker = Render(uid[kCheckerUid]);
    // The byte offset of a pixel is (y * 8 + x) * 4. Two cells over 8 pixels make each cell 4
    // pixels wide, so x or y 4 is the first pixel of the second cell.
    EXPECT_EQ(checker[0], 0);                 // cell (0, 0)
    EXPECT_EQ(checker[4 * 4], 255);           // x 4: cell (1, 0)
    EXPECT_EQ(checker[(4 * 8 + 4) * 4], 0);   // cell (1, 1)
    EXPECT_EQ(checker[(4 * 8 + 0) * 4], 255); // cell (0, 1)

    const uint8_t* blend = Render(uid[kBlendUid]);
    EXPECT_EQ(blend[0], 128);
    // Alpha is blended like the colours, so it is 128 and not opaque.
    EXPECT_EQ(blend[3], 128);

    const uint8_t* ramp = Render(uid[kGradientUid]);
    // The ramp is sampled at the middle of each pixel: the first reads 0.0625 and the last 0.9375,
    // so neither end reaches pure black or white.
    EXPECT_EQ(ramp[0], proctex::ToByte(0.5f / 8));
    EXPECT_EQ(ramp[7 * 4], proctex::ToByte(7.5f / 8));
    EXPECT_EQ(ramp[(5 * 8 + 7) * 4], ramp[7 * 4]) << "a ramp along x is the same on every row";
}

TEST_F(ProcTexTest, NewInputValuesShowAtTheNextStart)
{
    std::vector<uint8_t> package = BrickPackage();
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    std::map<uint32_t, unsigned> uid = LinkStraight({kTintedUid, kNoiseUid});
    std::vector<proctex_input_desc> inputs = Inputs();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[2].uid, kTintUid);
    EXPECT_EQ(inputs[2].type, PROCTEX_INPUT_FLOAT4);

    float green[4] = {0, 1, 0, 1};
    // The 2 is the place in the input list, not a uid.
    ASSERT_EQ(proctex_handle_set_input(m_Handle, 0, 2, PROCTEX_INPUT_FLOAT4, green, nullptr), 0);
    const uint8_t* tinted = Render(uid[kTintedUid]);
    EXPECT_EQ(std::vector<uint8_t>(tinted, tinted + 4), (std::vector<uint8_t>{0, 255, 0, 255}));

    const uint8_t* noise = Render(uid[kNoiseUid]);
    // The copy is needed because the next Render frees this buffer. 256 bytes are the whole 8 x 8
    // picture at 4 bytes a pixel.
    std::vector<uint8_t> first(noise, noise + 256);
    int32_t seed = 5;
    ASSERT_EQ(proctex_handle_set_input(m_Handle, 0, 1, PROCTEX_INPUT_INTEGER1, &seed, nullptr), 0);
    noise = Render(uid[kNoiseUid]);
    std::vector<uint8_t> reseeded(noise, noise + 256);
    EXPECT_NE(first, reseeded) << "\"$randomseed\" seeds the noise";

    // The values are exponents: 4 and 2 give 16 x 4 pixels. The data was linked at 8 x 8, so the
    // size is settled when an output is rendered and not when it is linked.
    int32_t size[4] = {4, 2, 0, 0};
    ASSERT_EQ(proctex_handle_set_input(m_Handle, 0, 0, PROCTEX_INPUT_INTEGER2, size, nullptr), 0);
    Render(uid[kNoiseUid]);
    EXPECT_EQ(m_Delivered.back().result.width, 16);
    EXPECT_EQ(m_Delivered.back().result.height, 4);
}

// An image node stretches the input's pixels over the output, nearest pixel
// first; an input without pixels reads transparent black, and a tint over
// the image multiplies it.
TEST_F(ProcTexTest, ImageNodesStretchTheInputsPixelsOverTheOutput)
{
    constexpr uint32_t kPictureUid = 13, kPictureOutputUid = 105;
    ProcTexPackageWriter writer;
    writer.AddPrototype("Framed")
        .IntegerInput("$outputsize", kSizeUid, PROCTEX_INPUT_INTEGER2, 2, 2)
        .FloatInput("tint", kTintUid, PROCTEX_INPUT_FLOAT4, {1.0f, 1.0f, 1.0f, 0.5f})
        .ImageInput("picture", kPictureUid)
        .AddOutput(kPictureOutputUid)
        .Image(kPictureUid)
        .Tint(kTintUid);
    std::vector<uint8_t> package = writer.Write();
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    std::map<uint32_t, unsigned> uid = LinkStraight({kPictureOutputUid});
    ASSERT_EQ(Inputs().size(), 3u);
    ASSERT_EQ(Inputs()[2].type, PROCTEX_INPUT_IMAGE);

    const uint8_t* unset = Render(uid[kPictureOutputUid]);
    // The tint has alpha 0.5, but it multiplies an alpha of 0, so all 64 bytes are zero.
    EXPECT_EQ(std::vector<uint8_t>(unset, unset + 16 * 4), std::vector<uint8_t>(16 * 4, 0));

    // 2 x 2 pixels, each row padded to 12 bytes: the 4 x 4 output shows each
    // as a 2 x 2 block.
    const uint8_t pixels[24] = {10, 20, 30, 255, 40,  50,  60,  255, 0, 0, 0, 0,
                                70, 80, 90, 255, 100, 110, 120, 255, 0, 0, 0, 0};
    proctex_image_desc picture{};
    picture.width = 2;
    picture.height = 2;
    // Two pixels take 8 bytes and the other 4 are padding. A reader that ignored this number would
    // take the padding for the second row.
    picture.rowBytes = 12;
    picture.pixels = pixels;
    ASSERT_EQ(proctex_handle_set_input(m_Handle, 0, 2, PROCTEX_INPUT_IMAGE, &picture, nullptr), 0);
    const uint8_t* shown = Render(uid[kPictureOutputUid]);
    // The tint leaves the colours alone and halves alpha, so 255 becomes 128.
    const std::vector<uint8_t> corners[4] = {
        {10, 20, 30, 128}, {40, 50, 60, 128}, {70, 80, 90, 128}, {100, 110, 120, 128}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t* at = shown + (y * 4 + x) * 4;
            // Halving x and y finds the source pixel: x = 3, y = 1 gives 0 * 2 + 1, the second
            // corner.
            EXPECT_EQ(std::vector<uint8_t>(at, at + 4), corners[(y / 2) * 2 + x / 2]) << x << ", " << y;
        }

    const uint8_t* forgotten = Render(uid[kPictureOutputUid]);
    EXPECT_EQ(std::vector<uint8_t>(forgotten, forgotten + 4), std::vector<uint8_t>(4, 0))
        << "a start reads the pixels it was handed, the next one none";

    picture.rowBytes = 4; // shorter than a row: not pixels the kit can read
    // Setting the input still succeeds with this row length; the refusal shows only in the
    // picture, which is transparent black.
    ASSERT_EQ(proctex_handle_set_input(m_Handle, 0, 2, PROCTEX_INPUT_IMAGE, &picture, nullptr), 0);
    const uint8_t* refused = Render(uid[kPictureOutputUid]);
    EXPECT_EQ(std::vector<uint8_t>(refused, refused + 4), std::vector<uint8_t>(4, 0));
}

TEST_F(ProcTexTest, NoiseMatchesItsLatticeAndTiles)
{
    // The size 2 makes the output 4 x 4, one pixel for each of the 4 noise cells a side. The
    // expected values below hold only for that match.
    std::vector<uint8_t> package = BrickPackage(2);
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    std::map<uint32_t, unsigned> uid = LinkStraight({kNoiseUid});
    const uint8_t* noise = Render(uid[kNoiseUid]);
    // 4 cells over 4 pixels: each pixel sits at the middle of its cell, where
    // the smooth step gives half of each lattice corner's neighbour.
    uint32_t seed = proctex::NoiseSeed(0, 7);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
        {
            // The neighbour wraps at 4, so the last column blends with column 0 and the last row
            // with row 0. That is what lets the picture tile without a seam.
            float v00 = proctex::LatticeValue(x, y, seed), v10 = proctex::LatticeValue((x + 1) % 4, y, seed);
            float v01 = proctex::LatticeValue(x, (y + 1) % 4, seed);
            float v11 = proctex::LatticeValue((x + 1) % 4, (y + 1) % 4, seed);
            float low = v00 + (v10 - v00) * 0.5f, high = v01 + (v11 - v01) * 0.5f;
            EXPECT_EQ(noise[(y * 4 + x) * 4], proctex::ToByte(low + (high - low) * 0.5f)) << x << "," << y;
            EXPECT_EQ(noise[(y * 4 + x) * 4 + 3], 255);
        }
}

TEST_F(ProcTexTest, ShufflesPlaceChannelsWithLevels)
{
    std::vector<uint8_t> package = BrickPackage();
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    // Alpha first, from the tinted output's blue; the rest inverted.
    proctex_shuffle_desc desc{};
    // Each entry names an output, one of its components and the two levels that 0 and 1 are mapped
    // to. Levels 1 and 0 therefore invert.
    desc.channels[0] = {int32_t(kTintedUid), 2, 0.0f, 1.0f};
    desc.channels[1] = {int32_t(kTintedUid), 0, 1.0f, 0.0f};
    desc.channels[2] = {int32_t(kTintedUid), 1, 1.0f, 0.0f};
    // One shuffle may read several outputs: this channel takes the checker's red, which is 0 in
    // the first cell and turns into 255.
    desc.channels[3] = {int32_t(kCheckerUid), 0, 1.0f, 0.0f};
    desc.levelsUsed = 1;
    unsigned shuffled = 0;
    ASSERT_EQ(proctex_linker_handle_shuffle_output(m_Linker, &shuffled, 0, 1, 2, &desc), 0);
    ASSERT_EQ(proctex_linker_handle_select_outputs(m_Linker, PROCTEX_SELECT_ONE, kTintedUid), 0);
    Open();
    const uint8_t* pixels = Render(shuffled);
    // In order: blue 0.25 gives 64, red 1 inverted gives 0, green 0.5 inverted gives 128, and the
    // checker gives 255.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{64, 0, 128, 255}));
}

TEST_F(ProcTexTest, SecondPushRenamesItsUidsThroughTheCallback)
{
    std::vector<uint8_t> package = BrickPackage();
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    // The first push meets no uids in the linker, so nothing needs a new one.
    EXPECT_TRUE(Renames().empty());
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    ASSERT_EQ(Renames().size(), 8u) << "three inputs and five outputs collide";
    std::map<uint32_t, uint32_t> renamed;
    for (const std::array<uint32_t, 3>& rename : Renames())
    {
        EXPECT_EQ(rename[0], rename[1] < 100 ? uint32_t(PROCTEX_UID_INPUT) : uint32_t(PROCTEX_UID_OUTPUT));
        // New uids must lie above the highest uid in the package, or they could clash with one
        // that keeps its number.
        EXPECT_GT(rename[2], kGradientUid);
        renamed[rename[1]] = rename[2];
    }
    // The operands name the tinted output of both instances, the first by its old uid and the
    // second by the one the callback reported.
    std::map<uint32_t, unsigned> uid = LinkStraight({kTintedUid, renamed[kTintedUid]});
    std::vector<proctex_input_desc> inputs = Inputs();
    // Both instances keep inputs of their own. The second's come after the first's, so its tint
    // has index 3 + 2 = 5.
    ASSERT_EQ(inputs.size(), 6u);
    EXPECT_EQ(inputs[5].uid, renamed[kTintUid]);

    // The second instance's tint follows its own renamed input only.
    float red[4] = {1, 0, 0, 1};
    ASSERT_EQ(proctex_handle_set_input(m_Handle, 0, 5, PROCTEX_INPUT_FLOAT4, red, nullptr), 0);
    const uint8_t* second = Render(uid[renamed[kTintedUid]]);
    EXPECT_EQ(std::vector<uint8_t>(second, second + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    // The first instance must still show the package's own tint, although the second has just been
    // set to red.
    const uint8_t* first = Render(uid[kTintedUid]);
    EXPECT_EQ(std::vector<uint8_t>(first, first + 4), (std::vector<uint8_t>{255, 128, 64, 255}));
}

TEST_F(ProcTexTest, ConstantInputsLeaveTheInputListAndFixTheValue)
{
    std::vector<uint8_t> package = BrickPackage();
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    int32_t size[4] = {1, 5, 0, 0};
    // The value is fixed before linking, so the linked data no longer offers this input.
    ASSERT_EQ(proctex_linker_handle_constant_input(m_Linker, kSizeUid, size), 0);
    EXPECT_EQ(proctex_linker_handle_constant_input(m_Linker, 999, size), PROCTEX_ERROR_UNKNOWN_UID);
    std::map<uint32_t, unsigned> uid = LinkStraight({kCheckerUid});
    std::vector<proctex_input_desc> inputs = Inputs();
    ASSERT_EQ(inputs.size(), 2u);
    // With the size gone the later inputs move up, so the seed has index 0 here instead of 1.
    EXPECT_EQ(inputs[0].uid, kSeedUid);
    Render(uid[kCheckerUid]);
    // The exponents 1 and 5 give 2 x 32 pixels in place of the package's 8 x 8.
    EXPECT_EQ(m_Delivered.back().result.width, 2);
    EXPECT_EQ(m_Delivered.back().result.height, 32);
}

TEST_F(ProcTexTest, LinkingWithNothingSelectedListsTheInputsOnly)
{
    std::vector<uint8_t> package = BrickPackage();
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    // Opens without any shuffle or selection, and linking still has to succeed.
    Open();
    std::vector<proctex_input_desc> inputs = Inputs();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].uid, kSizeUid);
    // This is the uid of the package's own output. An opened handle renders only the outputs that
    // shuffles have made.
    unsigned graph = kTintedUid;
    EXPECT_EQ(proctex_handle_push_outputs(m_Handle, PROCTEX_OUTPUTS_PUSH, &graph, 1, 0),
              PROCTEX_ERROR_UNKNOWN_UID)
        << "programs are no outputs";
}

TEST_F(ProcTexTest, FullMipChainFollowsTheTopLevel)
{
    std::vector<uint8_t> package = BrickPackage();
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    std::map<uint32_t, unsigned> uid = LinkStraight({kBlendUid}, 0);
    const uint8_t* pixels = Render(uid[kBlendUid]);
    EXPECT_EQ(m_Delivered.back().result.mipmaps, 0) << "0 stands for the full chain";
    // The levels are 8 x 8, 4 x 4, 2 x 2 and 1 x 1: 85 pixels, 340 bytes.
    EXPECT_EQ(proctex::MipChainBytes(8, 8, 4), size_t(4 * (64 + 16 + 4 + 1)));
    // The levels lie one after another, largest first, so the last pixel begins after 84 others,
    // at byte 336.
    EXPECT_EQ(pixels[(64 + 16 + 4) * 4], 128) << "the 1 x 1 level averages the grey";
}

TEST(ProcTexBytes, ValuesClampToTheByteRangeAndNanReadsAsZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    // NaN has a row of its own because it fails every ordered comparison, so limits tested by
    // comparison alone do not catch it.
    const struct
    {
        float value;
        uint8_t byte;
    } cases[] = {{0.0f, 0},   {1.0f, 255}, {0.5f, 128}, {-3.0f, 0},
                 {7.0f, 255}, {-inf, 0},   {inf, 255},  {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(proctex::ToByte(c.value), c.byte) << c.value;
}

TEST_F(ProcTexTest, CallsOutOfOrderOrWithWrongValuesFail)
{
    proctex_linker_context* context = nullptr;
    EXPECT_EQ(proctex_linker_context_init(&context, 0x10000, PROCTEX_LINKER_PLATFORM),
              PROCTEX_ERROR_ARGUMENT);
    // A refused init must leave the caller's pointer null.
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(proctex_linker_context_set_callback(m_Context, 3, nullptr), PROCTEX_ERROR_ARGUMENT);

    std::vector<uint8_t> package = BrickPackage();
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    proctex_shuffle_desc unknown = Straight(4242);
    unsigned shuffled = 0;
    EXPECT_EQ(proctex_linker_handle_shuffle_output(m_Linker, &shuffled, 0, 1, 2, &unknown),
              PROCTEX_ERROR_UNKNOWN_UID);
    // The noise output exists in the package, so the error is about the missing shuffle and not
    // about the uid itself.
    EXPECT_EQ(proctex_linker_handle_select_outputs(m_Linker, PROCTEX_SELECT_ONE, kNoiseUid),
              PROCTEX_ERROR_UNKNOWN_UID)
        << "no shuffle reads it";

    std::map<uint32_t, unsigned> uid = LinkStraight({kNoiseUid});
    float value[4] = {};
    // Input 0 is the output size, which takes two integers, so a float value has the wrong type.
    EXPECT_EQ(proctex_handle_set_input(m_Handle, 0, 0, PROCTEX_INPUT_FLOAT4, value, nullptr),
              PROCTEX_ERROR_TYPE);
    // The package has three inputs, so index 3 is the first one past the end.
    EXPECT_EQ(proctex_handle_set_input(m_Handle, 0, 3, PROCTEX_INPUT_FLOAT4, value, nullptr),
              PROCTEX_ERROR_INDEX);
    // A null value is accepted here because the hint flag goes with it.
    EXPECT_EQ(proctex_handle_set_input(m_Handle, PROCTEX_HINT, 2, PROCTEX_INPUT_FLOAT4, nullptr, nullptr), 0);
    unsigned bogus = 4242;
    EXPECT_EQ(proctex_handle_push_outputs(m_Handle, PROCTEX_OUTPUTS_PUSH, &bogus, 1, 0),
              PROCTEX_ERROR_UNKNOWN_UID);

    // Hints render nothing; a flush forgets what no start took.
    unsigned noise = uid[kNoiseUid];
    ASSERT_EQ(proctex_handle_push_outputs(m_Handle, PROCTEX_OUTPUTS_PUSH | PROCTEX_HINT, &noise, 1, 0), 0);
    ASSERT_EQ(proctex_handle_start(m_Handle, 0), 0);
    EXPECT_TRUE(m_Delivered.empty());
    ASSERT_EQ(proctex_handle_push_outputs(m_Handle, PROCTEX_OUTPUTS_PUSH, &noise, 1, 0), 0);
    ASSERT_EQ(proctex_handle_flush(m_Handle), 0);
    ASSERT_EQ(proctex_handle_start(m_Handle, 0), 0);
    EXPECT_TRUE(m_Delivered.empty());

    m_FailAllocation = true;
    ASSERT_EQ(proctex_handle_push_outputs(m_Handle, PROCTEX_OUTPUTS_PUSH, &noise, 1, 0), 0);
    // The start reports the failed allocation as its own result and delivers no output.
    EXPECT_EQ(proctex_handle_start(m_Handle, 0), PROCTEX_ERROR_MEMORY);
    EXPECT_TRUE(m_Delivered.empty());
}

// Packages and linked data come from disk: every truncation and any flipped
// byte either reads or fails, never runs past its bytes.
TEST_F(ProcTexTest, DamagedPackagesAndLinkedDataAreRefused)
{
    std::vector<uint8_t> package = BrickPackage();
    // Every shorter length must be refused, from no bytes at all to one byte less than the whole.
    for (size_t length = 0; length < package.size(); ++length)
        EXPECT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), length),
                  PROCTEX_ERROR_DATA)
            << length;
    struct Damage
    {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // The offset of the input type adds up to 44. Its 5 and 11 are the lengths of "Brick" and
    // "$outputsize", so a change to either name in BrickPackage moves the byte.
    const Damage damages[] = {
        {"magic", 0, 'X'},
        {"version", 4, 2},
        {"input type", 4 * 3 + 4 + 5 + 4 + 4 + 11 + 4, 6},
    };
    for (const Damage& damage : damages)
    {
        std::vector<uint8_t> bad = package;
        bad[damage.offset] = damage.value;
        EXPECT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, bad.data(), bad.size()),
                  PROCTEX_ERROR_DATA)
            << damage.what;
    }
    // Programs that do not leave one colour, or tint by no input.
    ProcTexPackageWriter underflow;
    // Blend needs two colours and finds one.
    underflow.AddPrototype("P").AddOutput(1).Constant({0, 0, 0, 0}).Blend(0.5f);
    ProcTexPackageWriter leftover;
    // Two colours are left at the end where there must be one.
    leftover.AddPrototype("P").AddOutput(1).Constant({0, 0, 0, 0}).Constant({0, 0, 0, 0});
    ProcTexPackageWriter stray;
    // No input of this prototype has the uid 77.
    stray.AddPrototype("P").AddOutput(1).Constant({0, 0, 0, 0}).Tint(77);
    ProcTexPackageWriter twice;
    // The input and the output share the uid 1, which is refused even though they are of different
    // kinds.
    twice.AddPrototype("P")
        .IntegerInput("a", 1, PROCTEX_INPUT_INTEGER1, 0)
        .AddOutput(1)
        .Constant({0, 0, 0, 0});
    // An image node over a colour input, a tint by an image input.
    ProcTexPackageWriter colourImage;
    colourImage.AddPrototype("P")
        .FloatInput("c", 1, PROCTEX_INPUT_FLOAT4, {0, 0, 0, 0})
        .AddOutput(2)
        .Image(1);
    ProcTexPackageWriter imageTint;
    imageTint.AddPrototype("P").ImageInput("i", 1).AddOutput(2).Constant({0, 0, 0, 0}).Tint(1);
    for (const ProcTexPackageWriter* writer :
         {&underflow, &leftover, &stray, &twice, &colourImage, &imageTint})
    {
        std::vector<uint8_t> bad = writer->Write();
        EXPECT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, bad.data(), bad.size()),
                  PROCTEX_ERROR_DATA);
    }

    // The same linker now takes the undamaged package, so the refused pushes must not have spoilt
    // it.
    ASSERT_EQ(proctex_linker_handle_push_assembly_memory(m_Linker, package.data(), package.size()), 0);
    LinkStraight({kTintedUid});
    proctex_handle* handle = nullptr;
    // A length of 0 is not an empty buffer here: the size is read from the data itself. The loop
    // below therefore expects success at 0 and failure at every other short length.
    EXPECT_EQ(proctex_handle_init(&handle, m_Engine, m_Linked.data(), 0, nullptr), 0)
        << "the data records its size";
    proctex_handle_release(handle);
    for (size_t length = 0; length < m_Linked.size(); ++length)
    {
        handle = nullptr;
        EXPECT_EQ(proctex_handle_init(&handle, m_Engine, m_Linked.data(), length, nullptr),
                  length == 0 ? 0 : PROCTEX_ERROR_DATA)
            << length;
        proctex_handle_release(handle);
    }
    for (size_t offset = 0; offset < m_Linked.size(); ++offset)
    {
        std::vector<uint8_t> flipped = m_Linked;
        // The mask is not zero, so the byte always changes.
        flipped[offset] ^= 0x5A;
        handle = nullptr;
        // Either answer is accepted, because a changed byte may still be a valid value, such as
        // another colour. A handle that does open is released.
        if (proctex_handle_init(&handle, m_Engine, flipped.data(), flipped.size(), nullptr) == 0)
            proctex_handle_release(handle);
    }
}
} // namespace
