/*
 * Pins down the edge behaviour of small engine helpers: text conversion, web request setup,
 * property identifiers, the guarded reciprocal, vertex welding, two-sided links and the module
 * interfaces. The tests are independent of each other and mostly feed a helper literal input and
 * compare the output with values worked out by hand. The link test differs: it runs a series of
 * edits on the same objects and calls ExpectConsistent between them to check both ends of the
 * links. The last test sets a module pointer that outlives the call, and so clears it again.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/animation/AnimationLinks.h"
#include "runtime/bindings/rendering/ScriptPropertyNames.h"
#include "runtime/foundation/math/SafeReciprocal.h"
#include "runtime/foundation/utility/EngineUtilities.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/network/web/WebRequestBase.h"
#include "runtime/physics/WeldVertices.h"
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/support/ReportCapture.h"

TEST(EngineUtilities, LanguageCodesCoverTheTableAndNothingElse)
{
    EXPECT_STREQ(GetSystemLanguageCode(0), "af");
    EXPECT_STREQ(GetSystemLanguageCode(10), "en");
    EXPECT_STREQ(GetSystemLanguageCode(31), "hr");
    EXPECT_STREQ(GetSystemLanguageCode(39), "vi");
    // The table covers 0 to 39. Values just outside it on both sides give an empty string, not
    // null, so callers can use the result as a C string.
    EXPECT_STREQ(GetSystemLanguageCode(40), "");
    EXPECT_STREQ(GetSystemLanguageCode(-1), "");
    EXPECT_EQ(GetRuntimePlatform(), 8);
}

TEST(EngineUtilities, LenientUTF8ConversionTakesWhatItCanAndRefusesIllFormedText)
{
    // Accepted text decodes in the usual way: C3 A9 gives 3 * 64 + 0x29 = 0xE9. A sequence cut off
    // by the end of the input still counts as success, while an ill-formed one makes the
    // conversion fail.
    const struct
    {
        std::string bytes;
        bool converts;
        // The units expected in the output. F0 9F 98 80 is U+1F600, which UTF-16 would write as
        // two units; this converter emits a single U+FFFD and still reports success.
        std::u16string units;
    } cases[] = {
        {"\xC3\xA9", true, u"\u00E9"},
        {"a\xC3", true, u"a"},                 // cut at the end: what came before stands
        {"\xC0\x80", false, u""},              // overlong
        {"\xF0\x9F\x98\x80", true, u"\uFFFD"}, // past U+FFFF: one replacement unit
        {"\xED\xA0\x80", false, u""},          // an encoded surrogate
        {"\xF4\x90\x80\x80", false, u""},      // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", false, u""},  // five-byte form
        {"\xE2\x28\xA1", false, u""},          // bad continuation
        {"plain", true, u"plain"},
    };
    for (const auto& each : cases)
    {
        char16_t out[16] = {};
        // Starts at -1 so that a converter that leaves it unset shows up. It has to be written on
        // refusal as well, because the comparison below builds a string of that length; refused
        // text must report 0 units.
        int32_t count = -1;
        EXPECT_EQ(ConvertUTF8ToUTF16(each.bytes.data(), int32_t(each.bytes.size()), out, &count),
                  each.converts)
            << each.bytes;
        EXPECT_EQ(std::u16string(out, size_t(count)), each.units) << each.bytes;
    }
}

TEST(EngineUtilities, LenientUTF16ConversionJoinsPairsAndKeepsLoneSurrogates)
{
    // The pair D83D DE00 joins to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600 and takes four bytes. A
    // lone D800 is written as ED A0 80, which the opposite conversion refuses, so a round trip
    // does not hold for such text.
    const struct
    {
        std::u16string units;
        std::string bytes;
    } cases[] = {
        {u"\u00E9", "\xC3\xA9"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},
        {u"", ""},
    };
    for (const auto& each : cases)
    {
        char out[64];
        int32_t count = -1;
        EXPECT_TRUE(ConvertUTF16ToUTF8(each.units.data(), int32_t(each.units.size()), out, &count));
        EXPECT_EQ(std::string(out, size_t(count)), each.bytes);
    }
}

TEST(EngineUtilities, AWebRequestStartsInStateTwoWithOneReferenceAndItsValuesInOrder)
{
    WebRequestBase request;
    // Dirty values go in first, so the checks after the call show that initialization resets these
    // members and does not rely on a fresh object.
    request.errorText = "left over";
    request.flags = 5;
    request.downloadProgress = 0.5f;
    // The four trailing arguments differ from one another, so two of them stored in the wrong
    // members would be noticed.
    InitWebRequestBase(request, 1, 0x1122334455667788ull, 42, 0xCAFEu);
    EXPECT_TRUE(request.errorText.empty());
    EXPECT_EQ(request.flags, 0u);
    EXPECT_NE(request.mutex, nullptr);
    EXPECT_EQ(request.creationFlag, 1);
    EXPECT_EQ(request.creationValues[0], 0x1122334455667788ull);
    EXPECT_EQ(request.creationValues[1], 42u);
    EXPECT_EQ(request.creationCode, 0xCAFEu);
    EXPECT_EQ(request.state, 2);
    EXPECT_EQ(request.uploadProgress, 0.0f);
    EXPECT_EQ(request.downloadProgress, 0.0f);
    EXPECT_EQ(request.referenceCount.load(), 1);
    // Cleanup pairs with the initialization: the mutex made there is gone afterwards and its
    // pointer is null.
    CleanupWebRequestBase(request);
    EXPECT_EQ(request.mutex, nullptr);
}

TEST(SharedEngineOperations, ScriptNamesBecomeTheShaderPropertyNamesIdentifiers)
{
    // A null string gives -1, and a real name must not produce that value.
    EXPECT_EQ(ScriptingStringToPropertyID(nullptr), -1);
    int32_t tint = ScriptingStringToPropertyID(ScriptingNewString("_TintFromScript"));
    EXPECT_NE(tint, -1);
    // A second string object with the same text gives the same identifier, so the lookup goes by
    // content. The native FastPropertyName draws on the same table, which lets script and engine
    // code exchange identifiers.
    EXPECT_EQ(ScriptingStringToPropertyID(ScriptingNewString("_TintFromScript")), tint);
    EXPECT_EQ(FastPropertyName("_TintFromScript").index, tint);
    EXPECT_STREQ(FastPropertyName::GetName(tint), "_TintFromScript");
    // Text beyond ASCII arrives as UTF-8.
    int32_t accented = ScriptingStringToPropertyID(ScriptingNewString("_Caf\xC3\xA9"));
    EXPECT_NE(accented, tint);
    EXPECT_STREQ(FastPropertyName::GetName(accented), "_Caf\xC3\xA9");
}

TEST(SharedEngineOperations, TheReciprocalIsGuardedAtItsFloor)
{
    EXPECT_EQ(SafeReciprocal(0.5f), 2.0f);
    // The floor itself is on the guarded side: 0.00001 gives 1, not about 100000. Negative input
    // gets 1 as well, so the sign is lost.
    EXPECT_EQ(SafeReciprocal(0.00001f), 1.0f);
    EXPECT_EQ(SafeReciprocal(-3.0f), 1.0f);
    EXPECT_EQ(SafeReciprocal(0.0f), 1.0f);
    // NaN compares false with every number, so it ends up at 1 only if the division is what a true
    // comparison selects. Turning the guard's condition around would let NaN through.
    EXPECT_EQ(SafeReciprocal(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(SharedEngineOperations, WeldingMergesEqualPositionsAndRewritesTheIndices)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    for (Vector3f p :
         {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)})
        positions.push_back(p);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (uint16_t i : {0, 1, 3, 2, 4, 3})
        indices.push_back(i);
    // Filled with the new index of each old position. Old 2 equals 0 and old 4 equals 1, so the
    // survivors are old 0, 1 and 3, renumbered 0, 1 and 2 in order of first appearance. The remap
    // is therefore 0, 1, 0, 2, 1, and the index list 0, 1, 3, 2, 4, 3 becomes 0, 1, 2, 0, 1, 2.
    dynamic_array<uint16_t> remap(kMemTempAlloc);

    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 0, 2, 1}));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));
}

TEST(SharedEngineOperations, WeldingWithoutDuplicatesOrWithBadIndicesChangesNothing)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.push_back(Vector3f(0, 0, 0));
    positions.push_back(Vector3f(1, 0, 0));
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.push_back(1);
    indices.push_back(0);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    // False here means that there was nothing to merge, not that the input was bad.
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(indices[0], 1);

    // With two positions, 7 is out of range. The result is again false, and the single report is
    // what tells this case from the one without duplicates.
    indices.push_back(7);
    ReportCapture log;
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(log.CountContaining("WeldVertices"), 1);
    EXPECT_EQ(indices[2], 7);
}

namespace
{
// Every entry of every owner points back at its counterpart.
void ExpectConsistent(std::initializer_list<const LinkOwner*> owners,
                      std::initializer_list<const SingleLink*> holders)
{
    for (const LinkOwner* owner : owners)
    {
        for (uint64_t i = 0; i < owner->entries.size(); ++i)
        {
            const LinkEntry& entry = owner->entries[i];
            // The partner pointer carries no type of its own: -1 says it is a SingleLink, another
            // value says it is a LinkOwner and gives the position of the counterpart in that
            // owner's entries. The cast must follow this test.
            if (entry.partnerIndex == -1)
            {
                auto* holder = static_cast<const SingleLink*>(entry.partner);
                EXPECT_EQ(holder->target, owner);
                EXPECT_EQ(holder->index, int32_t(i));
            }
            else
            {
                auto* partner = static_cast<const LinkOwner*>(entry.partner);
                EXPECT_EQ(partner->entries[uint64_t(entry.partnerIndex)].partner, owner);
                EXPECT_EQ(partner->entries[uint64_t(entry.partnerIndex)].partnerIndex, int32_t(i));
            }
        }
    }
    // The loop over owners starts from entries, so it would not notice a holder whose entry has
    // vanished. This one starts from the holder's side.
    for (const SingleLink* holder : holders)
    {
        if (holder->target != nullptr)
        {
            EXPECT_EQ(holder->target->entries[uint64_t(holder->index)].partner, holder);
        }
    }
}
} // namespace

TEST(SharedEngineOperations, LinksStayTwoSidedThroughEveryRemoval)
{
    LinkOwner a(kMemTempAlloc), b(kMemTempAlloc), c(kMemTempAlloc);
    SingleLink h1, h2;
    // After these calls a holds four entries: one for b, one for c and one for each of the two
    // holders.
    LinkMutually(a, b);
    LinkMutually(a, c);
    LinkMutually(b, c);
    SetSingleLink(a, h1);
    SetSingleLink(a, h2);
    SetSingleLink(a, h2); // to the same target again: still one entry
    EXPECT_EQ(a.entries.size(), 4u);
    ExpectConsistent({&a, &b, &c}, {&h1, &h2});

    ClearSingleLink(h1); // not the last: the last entry moves into its place
    EXPECT_EQ(h1.target, nullptr);
    EXPECT_EQ(a.entries.size(), 3u);
    ExpectConsistent({&a, &b, &c}, {&h1, &h2});

    // What remains in a is b, c and the entry of h2, which is now in last place.
    RemoveLinkEntry(a, int32_t(a.entries.size()) - 1); // the last: only shortens
    EXPECT_EQ(a.entries.size(), 2u);
    h2 = SingleLink(); // its entry went with it

    // The counterparts in a and c must go too, leaving a and c linked to each other. If an entry
    // moves to fill the gap, the partnerIndex stored on the other side has to follow it, which the
    // final consistency check verifies.
    ClearAllLinks(b);
    EXPECT_TRUE(b.entries.empty());
    EXPECT_EQ(a.entries.size(), 1u);
    EXPECT_EQ(c.entries.size(), 1u);
    ExpectConsistent({&a, &b, &c}, {&h1});
}

TEST(ModuleInterfaces, BoxesThatOnlyTouchOverlapAndEmptyListsGiveInfiniteBounds)
{
    BoxQuery query{0, Vector3f(0, 0, 0), Vector3f(2, 2, 2)};
    // In x this box runs from 3 - 1 = 2 to 4 and shares just the plane x = 2 with the query, which
    // counts as overlap. The other box starts at 2.5 and misses.
    CenterExtentsBox touching{Vector3f(3, 1, 1), Vector3f(1, 1, 1)};
    CenterExtentsBox apart{Vector3f(3.5f, 1, 1), Vector3f(1, 1, 1)};
    EXPECT_TRUE(IntersectsAnyBox(query, &touching, 1));
    EXPECT_FALSE(IntersectsAnyBox(query, &apart, 1));
    EXPECT_FALSE(IntersectsAnyBox(query, nullptr, 0));
    // The box that misses comes first, so the search has to go on past it.
    CenterExtentsBox both[] = {apart, touching};
    EXPECT_TRUE(IntersectsAnyBox(query, both, 2));

    // No boxes give a minimum of plus infinity and a maximum of minus infinity, an inverted box
    // that takes on the exact extent of whatever is merged into it first.
    MinMaxBox empty = ComputeBoundsOfBoxes(nullptr, 0);
    EXPECT_TRUE(std::isinf(empty.minimum.x) && empty.minimum.x > 0);
    EXPECT_TRUE(std::isinf(empty.maximum.z) && empty.maximum.z < 0);
    // The two corners of a record come in no fixed order: in the first one x falls from 1 to -2
    // and y from 5 to 0. Both corners must therefore count towards the minimum and the maximum.
    CornerPairRecord records[] = {{0, Vector3f(1, 5, -1), Vector3f(-2, 0, 0)},
                                  {0, Vector3f(0, 0, 3), Vector3f(0, 0, 0)}};
    MinMaxBox bounds = ComputeBoundsOfBoxes(records, 2);
    EXPECT_EQ(bounds.minimum.x, -2.0f);
    EXPECT_EQ(bounds.maximum.y, 5.0f);
    EXPECT_EQ(bounds.minimum.z, -1.0f);
    EXPECT_EQ(bounds.maximum.z, 3.0f);
}

TEST(ModuleInterfaces, ASetterCalledTwiceKeepsTheSecondModule)
{
    struct Audio : IAudioModule
    {
        void FixedUpdate() override {}
        void Update() override {}
        void BeforeRender() override {}
        void SetPausedForPlayer(bool) override {}
        void OnApplicationQuit() override {}
    } first, second;
    EXPECT_EQ(GetStereoDisplayModule(), nullptr);
    EXPECT_EQ(GetFrameTimingOverride(), nullptr);
    SetAudioModule(&first);
    SetAudioModule(&second);
    EXPECT_EQ(GetAudioModule(), &second);
    // Both modules are locals, so the pointer is withdrawn before they go out of scope.
    SetAudioModule(nullptr);
}
