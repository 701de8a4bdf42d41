/*
 * Checks how property names become integer identifiers and back again. Two global objects register
 * names from their constructors, during static initialisation, and keep what they saw; later tests
 * read those globals to see that the queued registrations were resolved at start-up. The other
 * tests go through a small local helper and compare the identifier, the name read back or the
 * hash. The registry is shared by the whole process, so user names are compared relative to one
 * another, and fixed numbers are used just for built-in names.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/foundation/system/Checksums.h"
#include "runtime/gfxdevice/FastPropertyName.h"

namespace
{
// Registered by static initialisers, before the registry exists: the values
// seen right after the calls are kept, the variables themselves are filled in
// at start-up.
struct EarlyNames
{
    // Init writes here after the constructor has returned, so the object has to stay at its
    // address until start-up; a global does.
    int32_t first = -1;
    int32_t second = -1;
    // These defaults are values the test rejects (0 against -1, true against false), so a
    // constructor that never ran would show as a failure.
    int32_t firstSeenAtRegistration = 0;
    int32_t secondSeenAtRegistration = 0;
    bool registryExistedAtRegistration = true;

    EarlyNames()
    {
        registryExistedAtRegistration = IsPropertyNameRegistryCreated();
        FastPropertyName::Init(first, "_EarlyQueuedFirst");
        firstSeenAtRegistration = first;
        FastPropertyName::Init(second, "_EarlyQueuedSecond");
        secondSeenAtRegistration = second;
    }
};
EarlyNames g_EarlyNames;

// More early registrations than the queue holds without allocating, as
// outside data read before start-up can make: every one is kept.
struct ManyEarlyNames
{
    static constexpr int kCount = 3 * FastPropertyName::kEarlyQueueCapacity;
    // The names live in the object so that they are still readable after the constructor, when the
    // queue is resolved and when the test compares them.
    char names[kCount][24] = {};
    int32_t ids[kCount] = {};

    ManyEarlyNames()
    {
        for (int i = 0; i < kCount; ++i)
        {
            std::snprintf(names[i], sizeof(names[i]), "_EarlyMany%d", i);
            ids[i] = -1;
            FastPropertyName::Init(ids[i], names[i]);
        }
    }
};
ManyEarlyNames g_ManyEarlyNames;

int32_t Register(const char* name)
{
    // -1 is the unassigned value; once the registry exists, Init replaces it before returning.
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}
} // namespace

TEST(FastPropertyName, BuiltinNamesCarryTheirKindAndIndex)
{
    struct Case
    {
        const char* name;
        // The top two bits give the kind and the rest the index within it: 0x4000000A is kind 01,
        // entry 10, and 0xC0000017 is kind 11, entry 23.
        uint32_t id;
        // Several spellings can share one identifier; reading the name back gives the main one,
        // whichever was registered.
        const char* mainName;
    } cases[] = {
        {"_Time", 0x40000046u, "_Time"},
        {"tavro_LightColor0", 0x40000000u, "tavro_LightColor0"},
        {"glstate_light0_diffuse", 0x40000000u, "tavro_LightColor0"},
        {"glstate_light2_position", 0x4000000Au, "tavro_LightPosition2"},
        {"tavro_MatrixV", 0x80000000u, "tavro_MatrixV"},
        {"tavro_World2Shadow0", 0x80000005u, "_World2Shadow"},
        {"tavro_CameraInvProjection", 0x80000010u, "tavro_CameraInvProjection"},
        {"white", 0xC0000000u, "white"},
        {"_PlanarReflectionTex2", 0xC0000017u, "_PlanarReflectionTex2"},
    };
    for (const Case& c : cases)
    {
        int32_t id = Register(c.name);
        EXPECT_EQ(uint32_t(id), c.id) << c.name;
        EXPECT_STREQ(FastPropertyName::GetName(id), c.mainName) << c.name;
    }
    // Per-object matrices are not property names of their own.
    int32_t mvp = Register("glstate_matrix_mvp");
    EXPECT_FALSE(FastPropertyName::IsBuiltin(mvp));
}

TEST(FastPropertyName, UserNamesAreNumberedInOrderAndKeptCaseSensitive)
{
    // The + 1 checks below hold only if these names are new to the registry and nothing else
    // registers in between.
    int32_t color = Register("_NamesTestColor");
    EXPECT_EQ(Register("_NamesTestColor"), color);
    int32_t lower = Register("_namestestcolor");
    EXPECT_EQ(lower, color + 1);
    // Built-in names take no user identifier.
    Register("_SinTime");
    Register("grey");
    int32_t next = Register("_NamesTestNext");
    EXPECT_EQ(next, lower + 1);
    int32_t empty = Register("");
    EXPECT_EQ(empty, next + 1);
    EXPECT_STREQ(FastPropertyName::GetName(empty), "");
    EXPECT_STREQ(FastPropertyName::GetName(color), "_NamesTestColor");
    EXPECT_STREQ(FastPropertyName::GetName(lower), "_namestestcolor");
    EXPECT_FALSE(FastPropertyName::IsBuiltin(color));

    FastPropertyName byObject("_NamesTestColor");
    EXPECT_EQ(byObject.index, color);
    EXPECT_STREQ(byObject.GetName(), "_NamesTestColor");
}

TEST(FastPropertyName, UnassignedIdentifiersAreNonInit)
{
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    // The top two bits are clear, so this is a user identifier, with an index far beyond those
    // handed out.
    EXPECT_STREQ(FastPropertyName::GetName(0x3FFFFFFF), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(Register("_NamesTestLast") + 1), "<noninit>");
    // Past the end of a built-in table.
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x40000000u | 118)), "<noninit>");
    // Entry 23 is the highest of this kind in the table of cases above; 24 is one past it.
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0xC0000000u | 24)), "<noninit>");
    FastPropertyName unset;
    EXPECT_FALSE(unset.IsValid());
    EXPECT_STREQ(unset.GetName(), "<noninit>");
}

TEST(FastPropertyName, StaticRegistrationsAreQueuedUntilTheRegistryStarts)
{
    EXPECT_FALSE(g_EarlyNames.registryExistedAtRegistration);
    EXPECT_EQ(g_EarlyNames.firstSeenAtRegistration, -1);
    EXPECT_EQ(g_EarlyNames.secondSeenAtRegistration, -1);
    ASSERT_NE(g_EarlyNames.first, -1);
    EXPECT_EQ(g_EarlyNames.second, g_EarlyNames.first + 1);
    EXPECT_STREQ(FastPropertyName::GetName(g_EarlyNames.first), "_EarlyQueuedFirst");
    // Registering a queued name again finds the existing identifier instead of making a second
    // one.
    EXPECT_EQ(Register("_EarlyQueuedSecond"), g_EarlyNames.second);
}

TEST(FastPropertyName, EarlyRegistrationsPastTheQueuesCapacityAreAllKept)
{
    for (int i = 0; i < ManyEarlyNames::kCount; ++i)
    {
        ASSERT_NE(g_ManyEarlyNames.ids[i], -1) << i;
        EXPECT_STREQ(FastPropertyName::GetName(g_ManyEarlyNames.ids[i]), g_ManyEarlyNames.names[i]) << i;
    }
}

TEST(FastPropertyName, NameHashIsTheLow28BitsOfCrc32)
{
    // The CRC-32 check value of "123456789" is 0xCBF43926.
    EXPECT_EQ(FastPropertyName::NameHash("123456789"), 0x0BF43926u);
    EXPECT_EQ(FastPropertyName::NameHash(""), 0u);
    const char* name = "_MainTex";
    // 8 is the length of the name without its terminator, which is not hashed.
    uint32_t crc = CRC32Finalize(CRC32Update(CRC32Init(), name, 8));
    EXPECT_EQ(FastPropertyName::NameHash(name), crc & 0x0FFFFFFFu);
}

TEST(FastPropertyName, FindByNameHashFindsRegisteredNamesOnly)
{
    int32_t id = Register("_HashedProperty");
    int32_t found = 12345;
    FastPropertyName::FindByNameHash(found, FastPropertyName::NameHash("_HashedProperty"));
    EXPECT_EQ(found, id);
    // Built-in names are found by their hash too.
    Register("_Time");
    FastPropertyName::FindByNameHash(found, FastPropertyName::NameHash("_Time"));
    EXPECT_EQ(uint32_t(found), 0x40000046u);
    // Any value but -1 will do: the lookup must overwrite it when nothing matches, not leave it
    // alone.
    found = 7;
    FastPropertyName::FindByNameHash(found, FastPropertyName::NameHash("_NeverRegisteredAnywhere"));
    EXPECT_EQ(found, -1);
}
