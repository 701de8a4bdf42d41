// The legacy networking natives resolved by their managed names and called
// as managed code calls them: view identities, the state stream over a real
// packer (and its "CHECK_PTR" once the packer is gone), player queries of a
// manager with a player, and views found by identity.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "managed/engine/platform/NetworkValues.h"
#include "platform/netkit/BitStream.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/InternalCalls.h"
#include "runtime/bindings/network/NetworkBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/network/multiplayer/StatePacker.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/support/RaisedFailure.h"

namespace
{
std::string Utf8(ScriptingStringPtr text)
{
    return ScriptingStringToStdString(text).c_str();
}

std::string RaisedMessage(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        System::String* message = static_cast<System::Exception*>(e.Get())->get_Message();
        return message ? message->ToUtf8() : std::string();
    }
    return "";
}

class NetworkBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
        manager->Reset();
        SetManagerPtrInTable(kManagerNetworkManager, manager);
    }
    void TearDown() override
    {
        SetManagerPtrInTable(kManagerNetworkManager, nullptr);
        DestroyObjectUnchecked(manager);
    }

    // A managed stream whose packer is `packer`.
    static ScriptingObjectPtr Stream(StatePacker* packer)
    {
        auto* stream = pravik::New<TavroEngine::BitStream>();
        ScriptingObjectPtr managed = reinterpret_cast<ScriptingObjectPtr>(stream);
        void** slot = ManagedBitStreamPacker(managed);
        EXPECT_EQ(static_cast<void*>(slot), static_cast<void*>(&stream->m_Ptr));
        *slot = packer;
        return managed;
    }

    NetworkManager* manager = nullptr;
};

TEST_F(NetworkBindingsTest, EveryNativeAnswersToItsManagedName)
{
    struct Row
    {
        const char* signature;
        const void* native;
    };
    const Row rows[] = {
        {"TavroEngine.NetworkPlayer::Internal_GetIPAddress(System.Int32)",
         reinterpret_cast<const void*>(&NetworkPlayer_Internal_GetIPAddress)},
        {"TavroEngine.NetworkPlayer::Internal_GetLocalGUID()",
         reinterpret_cast<const void*>(&NetworkPlayer_Internal_GetLocalGUID)},
        {"TavroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner(TavroEngine.NetworkViewID&,"
         "TavroEngine.NetworkPlayer&)",
         reinterpret_cast<const void*>(&NetworkViewID_INTERNAL_CALL_Internal_GetOwner)},
        {"TavroEngine.NetworkView::INTERNAL_CALL_Find(TavroEngine.NetworkViewID&)",
         reinterpret_cast<const void*>(&NetworkView_INTERNAL_CALL_Find)},
        {"TavroEngine.BitStream::INTERNAL_CALL_Serializeq(TavroEngine.BitStream,TavroEngine.Quaternion&,"
         "System.Single)",
         reinterpret_cast<const void*>(&BitStream_INTERNAL_CALL_Serializeq)},
        {"TavroEngine.BitStream::Serialize(System.String&)",
         reinterpret_cast<const void*>(&BitStream_Serialize)},
        {"TavroEngine.NetworkMessageInfo::NullNetworkView()",
         reinterpret_cast<const void*>(&NetworkMessageInfo_NullNetworkView)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(pravik::ResolveInternalCallOrThrow(row.signature), row.native) << row.signature;
}

TEST_F(NetworkBindingsTest, ViewIdentitiesPrintCompareAndFindTheirOwners)
{
    const ManagedNetworkViewID scene{2, 7, 1}, allocated{0, 7, 0}, otherType{2, 7, 0};
    EXPECT_EQ(Utf8(NetworkViewID_INTERNAL_CALL_Internal_GetString(&scene)), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(Utf8(NetworkViewID_INTERNAL_CALL_Internal_GetString(&allocated)), "AllocatedID: 7");
    EXPECT_TRUE(NetworkViewID_INTERNAL_CALL_Internal_Compare(&scene, &scene));
    EXPECT_FALSE(NetworkViewID_INTERNAL_CALL_Internal_Compare(&scene, &otherType));
    ManagedNetworkViewID unassigned{9, 9, 9};
    NetworkViewID_INTERNAL_get_unassigned(&unassigned);
    EXPECT_TRUE(unassigned.levelPrefix == 0 && unassigned.id == 0 && unassigned.type == 0);
    EXPECT_EQ(NetworkMessageInfo_NullNetworkView(), nullptr);
    EXPECT_EQ(NetworkMessageInfo_NullNetworkView(), nullptr);

    // A server owns scene views; batch 0's IDs belong to the first player.
    ASSERT_TRUE(manager->ForceServer(4, 0, "127.0.0.1"));
    manager->GetViewIDAllocator().AllocateBatch(1);
    int32_t owner = 99;
    const ManagedNetworkViewID firstBatch{0, 12, 0};
    NetworkViewID_INTERNAL_CALL_Internal_GetOwner(&firstBatch, &owner);
    EXPECT_EQ(owner, 1);
    EXPECT_FALSE(NetworkViewID_INTERNAL_CALL_Internal_IsMine(&firstBatch));
    EXPECT_TRUE(NetworkViewID_INTERNAL_CALL_Internal_IsMine(&scene));
    EXPECT_EQ(NetworkPlayer_Internal_GetPlayerIndex(), 0);
    EXPECT_EQ(NetworkPlayer_Internal_GetLocalPort(), manager->GetLocalPort());
    EXPECT_EQ(Utf8(NetworkPlayer_Internal_GetLocalGUID()), manager->GetLocalGUID());
    EXPECT_EQ(Utf8(NetworkPlayer_Internal_GetIPAddress(5)), "");
    EXPECT_EQ(NetworkPlayer_Internal_GetPort(5), 0);
    EXPECT_EQ(Utf8(NetworkPlayer_Internal_GetGUID(5)), "0");

    GameObject* object = CreateGameObject("Viewed", "Transform", nullptr);
    EngineString error;
    auto* view = static_cast<NetworkView*>(AddComponentByName(*object, "NetworkView", error));
    ASSERT_NE(view, nullptr);
    view->SetViewID(NetworkViewID{2, 7, 1});
    EXPECT_EQ(NetworkView_INTERNAL_CALL_Find(&scene), ScriptingWrapperForObject(view));
    EXPECT_EQ(NetworkView_INTERNAL_CALL_Find(&allocated), nullptr);
    DestroyGameObjectHierarchy(*object);
}

TEST_F(NetworkBindingsTest, TheStreamMovesValuesThroughItsPackerBothWays)
{
    netkit::BitStream bits;
    StatePacker writer(bits, false);
    ScriptingObjectPtr out = Stream(&writer);
    EXPECT_FALSE(BitStream_get_isReading(out));
    EXPECT_TRUE(BitStream_get_isWriting(out));
    int32_t flag = 5;
    BitStream_Serializeb(out, &flag);
    EXPECT_EQ(flag, 1);
    char16_t letter = u'\u0141'; // only the low byte travels
    BitStream_Serializec(out, &letter);
    int16_t small = -3;
    BitStream_Serializes(out, &small);
    int32_t number = 123456;
    BitStream_Serializei(out, &number);
    float scalar = 2.5f;
    BitStream_Serializef(out, &scalar, 0.0f);
    Vector3f position(1, 2, 3);
    BitStream_INTERNAL_CALL_Serializev(out, &position, 0.0f);
    Quaternionf rotation(0, 0, 0, 1);
    BitStream_INTERNAL_CALL_Serializeq(out, &rotation, 0.0f);
    ManagedNetworkViewID id{4, 5, 1};
    BitStream_INTERNAL_CALL_Serializen(out, &id);
    ScriptingStringPtr text = ScriptingNewString("héllo");
    ScriptingStringPtr kept = text;
    BitStream_Serialize(out, &text);
    EXPECT_EQ(text, kept) << "writing never replaces the managed string";

    bits.ResetReadPointer();
    StatePacker reader(bits, true);
    ScriptingObjectPtr in = Stream(&reader);
    EXPECT_TRUE(BitStream_get_isReading(in));
    int32_t readFlag = 0;
    char16_t readLetter = 0;
    int16_t readSmall = 0;
    int32_t readNumber = 0;
    float readScalar = 0;
    Vector3f readPosition;
    Quaternionf readRotation;
    ManagedNetworkViewID readID{0, 0, 0};
    ScriptingStringPtr readText = nullptr;
    BitStream_Serializeb(in, &readFlag);
    BitStream_Serializec(in, &readLetter);
    BitStream_Serializes(in, &readSmall);
    BitStream_Serializei(in, &readNumber);
    BitStream_Serializef(in, &readScalar, 0.0f);
    BitStream_INTERNAL_CALL_Serializev(in, &readPosition, 0.0f);
    BitStream_INTERNAL_CALL_Serializeq(in, &readRotation, 0.0f);
    BitStream_INTERNAL_CALL_Serializen(in, &readID);
    BitStream_Serialize(in, &readText);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(readFlag, 1);
    EXPECT_EQ(readLetter, u'\u0041');
    EXPECT_EQ(readSmall, -3);
    EXPECT_EQ(readNumber, 123456);
    EXPECT_EQ(readScalar, 2.5f);
    EXPECT_EQ(readPosition, Vector3f(1, 2, 3));
    EXPECT_EQ(readRotation.w, 1.0f);
    EXPECT_TRUE(readID.levelPrefix == 4 && readID.id == 5 && readID.type == 1);
    EXPECT_EQ(Utf8(readText), "héllo");

    // A stream whose message is over raises from every native.
    ScriptingObjectPtr over = Stream(nullptr);
    const std::vector<std::function<void()>> calls = {
        [&] { BitStream_get_isReading(over); },
        [&] { BitStream_get_isWriting(over); },
        [&] { BitStream_Serializeb(over, &flag); },
        [&] { BitStream_Serializei(over, &number); },
        [&] { BitStream_INTERNAL_CALL_Serializev(over, &position, 0.0f); },
        [&] { BitStream_Serialize(over, &text); },
    };
    for (const auto& call : calls)
    {
        EXPECT_EQ(RaisedFailure(call), "NullReferenceException");
        EXPECT_EQ(RaisedMessage(call), "CHECK_PTR");
    }
}
} // namespace
