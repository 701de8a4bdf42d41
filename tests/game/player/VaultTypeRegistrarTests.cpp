// The game's save registration: the plug-in's serialisers in their order and
// the sprite serialiser last under key 31, and sprites stored as texture,
// rectangle, normalised pivot, pixels per unit and name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/player/VaultTypeRegistrar.h"
#include "game/savegame/Vault.h"
#include "game/savegame/VaultReader.h"
#include "game/savegame/VaultSettings.h"
#include "game/savegame/VaultTypeManager.h"
#include "game/savegame/VaultWriter.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace VaultTypeRegistrarTests
{
namespace
{
using game::VaultSpriteType;
using game::VaultTypeManager;
using game::VaultTypeRegistrar;
using TavroEngine::Rect;
using TavroEngine::Sprite;
using TavroEngine::Vector2;

// Checks the save type registry and takes sprites through it: the serialiser found by type writes
// a sprite to a memory writer, and the stored bytes are inspected, read back or damaged. The
// vault's state is shared between tests, so it is reset before and after each one. A test has to
// register the types before it looks up the sprite serialiser or calls the helper that records a
// sprite.
class VaultRegistration : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        game::Vault::ResetForTests();
    }
    void TearDown() override
    {
        game::Vault::ResetForTests();
        GameSceneTest::TearDown();
    }

    // The texture is always 128 by 64, so the rectangle, which starts at its corner, has to fit
    // within that. Creation may give null, which is passed on unnamed; the fixed name matters
    // because the tail check looks for it.
    static Sprite* MakeSprite(float width, float height, Vector2 pivot, float pixelsPerUnit)
    {
        auto* texture = pravik::New<TavroEngine::Texture2D>(128, 64);
        Sprite* sprite = Sprite::Create(texture, Rect(0, 0, width, height), pivot, pixelsPerUnit);
        if (sprite != nullptr)
            sprite->set_name(System::String::New("tile"));
        return sprite;
    }

    // The sprite's record as the serialiser writes it, alone in memory.
    static pravik::Array<uint8_t>* Record(Sprite* sprite)
    {
        game::VaultWriter* writer = game::VaultWriter::CreateMemoryWriter();
        VaultTypeManager::GetByType(pravik::Typeof<Sprite>())->Write(sprite, writer);
        // The bytes are fetched after Save and before Dispose, while the writer still holds the
        // finished record.
        writer->Save(false);
        pravik::Array<uint8_t>* bytes = writer->GetStoredBytes();
        writer->Dispose();
        return bytes;
    }

    // The record's tail: rectangle, pivot and pixels per unit, then the
    // name "tile" (one length byte and four letters).
    struct Tail
    {
        // Seven floats in stored order, x, y, width and height first. They take 28 bytes with no
        // padding, so the record can be copied straight over them.
        float rect[4];
        float pivot[2];
        float pixelsPerUnit;
    };
    static Tail TailOf(pravik::Array<uint8_t>* bytes)
    {
        Tail tail{};
        const size_t name = 1 + 4;
        EXPECT_GE(bytes->Length(), sizeof(Tail) + name);
        // Counting back from the end avoids depending on the length of what precedes the
        // rectangle: the floats start 28 + 5 = 33 bytes before the end.
        std::memcpy(&tail, bytes->Data() + bytes->Length() - name - sizeof(Tail), sizeof(Tail));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->Data()) + bytes->Length() - 4, 4), "tile");
        return tail;
    }
};

TEST_F(VaultRegistration, TheRegistryHoldsThePluginsSerialisersThenTheSpritesUnderKey31)
{
    auto* holder = MakeGameObject("registration");
    holder->AddComponent<VaultTypeRegistrar>(); // its Awake registers
    ASSERT_TRUE(VaultTypeManager::HasRegistry());
    // Kept so that the second registration below can be told apart from this one by its map.
    auto* first = VaultTypeManager::s_Registry;
    ASSERT_EQ(first->get_Count(), 36);
    game::VaultType* lastAdded = nullptr;
    int32_t index = 0;
    // After the loop lastAdded is the final entry in the map's enumeration order; it stays null if
    // the map is empty.
    for (auto pair : *first)
    {
        if (index == 17)
        {
            EXPECT_EQ(pair.value->m_FullName->ToUtf8(), "System.Boolean") << "the plug-in's order follows";
        }
        lastAdded = pair.value;
        ++index;
    }
    ASSERT_NE(lastAdded, nullptr);
    EXPECT_EQ(lastAdded->GetClass(), pravik::ClassOf<VaultSpriteType>());
    // The key is not the position: the sprite serialiser comes last of 36 entries, at index 35,
    // yet its key is 31.
    EXPECT_EQ(lastAdded->m_Key, 31);
    EXPECT_EQ(lastAdded->m_FullName->ToUtf8(), "TavroEngine.Sprite");
    EXPECT_EQ(VaultTypeManager::GetByKey(31), lastAdded);
    EXPECT_EQ(VaultTypeManager::GetByType(pravik::Typeof<Sprite>()), lastAdded);

    // Again: a fresh map with the same content.
    VaultTypeRegistrar::RegisterTypes();
    EXPECT_NE(VaultTypeManager::s_Registry, first);
    EXPECT_EQ(VaultTypeManager::s_Registry->get_Count(), 36);
}

TEST_F(VaultRegistration, ASpriteStoresItsPivotFromItsBoundsAndReadsBackTheSameSize)
{
    VaultTypeRegistrar::RegisterTypes();
    struct Case
    {
        Vector2 pivot;
        float width, height, pixelsPerUnit;
    } const cases[] = {
        {Vector2(0.5f, 0.5f), 64, 32, 100}, // centred
        {Vector2(0.0f, 0.0f), 64, 32, 100}, // at the lower-left corner
        {Vector2(1.0f, 0.25f), 32, 64, 50}, // anywhere else
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = MakeSprite(c.width, c.height, c.pivot, c.pixelsPerUnit);
        pravik::Array<uint8_t>* bytes = Record(sprite);
        const Tail tail = TailOf(bytes);
        EXPECT_FLOAT_EQ(tail.rect[2], c.width);
        EXPECT_FLOAT_EQ(tail.rect[3], c.height);
        // The pivot and pixels per unit are allowed a small tolerance, since they may come back
        // with rounding error.
        EXPECT_NEAR(tail.pivot[0], c.pivot.x, 1e-5f);
        EXPECT_NEAR(tail.pivot[1], c.pivot.y, 1e-5f);
        EXPECT_NEAR(tail.pixelsPerUnit, c.pixelsPerUnit, 1e-3f);

        auto* settings = pravik::New<game::VaultSettings>(game::VaultLocation::Memory);
        // The record holds plain bytes, as the tail check reads the name directly from them, so
        // the reader must not try to decrypt.
        settings->m_Encrypt = false;
        game::VaultReader* reader = game::VaultReader::Create(bytes, settings);
        auto* loaded =
            pravik::Cast<Sprite>(VaultTypeManager::GetByType(pravik::Typeof<Sprite>())->Read(reader));
        // Disposed before the assertion, which would leave the test early on null and skip this
        // call.
        reader->Dispose();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->get_name()->ToUtf8(), "tile");
        EXPECT_FLOAT_EQ(loaded->get_rect().width, c.width);
        // Size in units depends on both the rectangle and the scale: 64 pixels at 100 per unit are
        // 0.64 wide, and so are 32 at 50.
        EXPECT_NEAR(loaded->get_bounds().get_size().x, sprite->get_bounds().get_size().x, 1e-5f);
        EXPECT_NEAR(loaded->get_bounds().get_center().y, sprite->get_bounds().get_center().y, 1e-5f);
        EXPECT_NEAR(loaded->get_pixelsPerUnit(), c.pixelsPerUnit, 1e-3f);
    }
}

TEST_F(VaultRegistration, OnlyASpriteWithASizeIsWritten)
{
    VaultTypeRegistrar::RegisterTypes();
    game::VaultType* serialiser = VaultTypeManager::GetByType(pravik::Typeof<Sprite>());
    // Both failing writes share this writer, so the empty result at the end shows that neither
    // left a partial record behind.
    game::VaultWriter* writer = game::VaultWriter::CreateMemoryWriter();
    EXPECT_EQ(managed_tests::RaisedClass(
                  [&] { serialiser->Write(pravik::New<TavroEngine::Texture2D>(4, 4), writer); }),
              "InvalidCastException");
    {
        ReportCapture capture;
        Sprite* flat = MakeSprite(64, 0, Vector2(0.5f, 0.5f), 100);
        // A sprite without height can be created, so the refusal comes from the serialiser and not
        // from the sprite's creation.
        ASSERT_NE(flat, nullptr);
        EXPECT_EQ(managed_tests::RaisedClass([&] { serialiser->Write(flat, writer); }), "ArgumentException");
        EXPECT_TRUE(capture.Contains("has no width or height"));
    }
    writer->Save(false);
    EXPECT_EQ(writer->GetStoredBytes()->Length(), 0u) << "nothing written";
    writer->Dispose();
}

// Damaged records (cut short anywhere, or with bytes changed) read as a
// sprite or fail with a managed exception: never a crash.
TEST_F(VaultRegistration, DamagedSpriteRecordsFailCleanlyOrRead)
{
    VaultTypeRegistrar::RegisterTypes();
    game::VaultType* serialiser = VaultTypeManager::GetByType(pravik::Typeof<Sprite>());
    pravik::Array<uint8_t>* whole = Record(MakeSprite(64, 32, Vector2(0.5f, 0.5f), 100));
    auto* settings = pravik::New<game::VaultSettings>(game::VaultLocation::Memory);
    settings->m_Encrypt = false;
    ReportCapture quiet;
    // Gives the class name of the exception raised, or "none". The exception is caught inside, so
    // the reader is disposed either way.
    auto readBack = [&](pravik::Array<uint8_t>* bytes)
    {
        game::VaultReader* reader = game::VaultReader::Create(bytes, settings);
        const std::string raised = managed_tests::RaisedClass([&] { serialiser->Read(reader); });
        reader->Dispose();
        return raised;
    };
    int failed = 0;
    // Every length up to 16 is tried, then the steps widen: 16, 18, 20 and so on, by 3 from 32.
    // The full length itself is left out.
    for (uint32_t length = 0; length < whole->Length(); length += 1 + length / 16)
    {
        auto* cut = pravik::Array<uint8_t>::New(length);
        std::memcpy(cut->Data(), whole->Data(), length);
        failed += readBack(cut) != "none" ? 1 : 0;
    }
    EXPECT_GT(failed, 0) << "records cut short fail";
    // A fixed seed makes each run damage the same bits.
    uint32_t seed = 11;
    for (int round = 0; round < 200; ++round)
    {
        auto* changed = pravik::Array<uint8_t>::New(whole->Length());
        std::memcpy(changed->Data(), whole->Data(), whole->Length());
        for (int flips = 0; flips < 3; ++flips)
        {
            seed = seed * 1103515245u + 12345u;
            // Flips one bit, with the byte chosen from the seed's bits 8 and up and the bit from
            // those above 4. The first seed becomes 3548745448, which shifted by 4 and taken
            // modulo 8 picks bit 6.
            changed->Data()[(seed >> 8) % changed->Length()] ^= uint8_t(1u << ((seed >> 4) % 8));
        }
        // The outcome is not checked, because a flipped bit in a float or the name may still leave
        // a readable sprite.
        readBack(changed);
    }
}

} // namespace
} // namespace VaultTypeRegistrarTests
