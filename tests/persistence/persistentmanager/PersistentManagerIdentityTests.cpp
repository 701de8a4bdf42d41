/*
 * Checks how the persistent manager turns a path and a local identifier into an instance ID, and
 * what it can then answer about the file behind that ID. The tests ask for IDs first, then
 * dereference, destroy, unload or forget, and look at which parts of the mapping survive. Exact ID
 * values can be expected because the fixture creates a new manager for each test. InsertPathName
 * and GetStream are called between Lock and Unlock, since they work on path indexes and stream
 * records that belong to the manager.
 */
#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include "runtime/persistence/serializedfile/SerializedFile.h"

namespace
{
using Identity = PersistentManagerTest;

TEST_F(Identity, PersistentIDsStartAtTwoStepTwoAndRepeatForTheSameObject)
{
    // No file is written for these paths: an ID is handed out from the names alone. IDs follow the
    // order of first requests, not the local identifiers, so ("a", 7) gets 4 directly after ("a",
    // 1) got 2, and the repeated request finds 2 again without moving the counter.
    EXPECT_EQ(Manager().InstanceIDForPathAndLocalID("a", 1), 2);
    EXPECT_EQ(Manager().InstanceIDForPathAndLocalID("a", 7), 4);
    EXPECT_EQ(Manager().InstanceIDForPathAndLocalID("b", 1), 6);
    EXPECT_EQ(Manager().InstanceIDForPathAndLocalID("a", 1), 2);

    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(4, identifier));
    EXPECT_EQ(Manager().PathIDToPathName(identifier.serializedFileIndex), "a");
    EXPECT_EQ(identifier.localIdentifierInFile, 7);
    // The last ID given out was 6, so 8 has no identity. The failed lookup also overwrites the
    // identifier left by the successful one, setting its file index to -1, so a caller can't go on
    // with the old index.
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(8, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
}

TEST_F(Identity, ReservingLowIDsMovesBothCounters)
{
    Manager().InstanceIDForPathAndLocalID("a", 1);
    Manager().ReserveLowInstanceIDs();
    // One persistent ID (2) was in use, so without the reservation this would be 4. The runtime
    // counter runs downwards, so its next value is the mirror image, -10002.
    EXPECT_EQ(Manager().InstanceIDForPathAndLocalID("a", 2), 10002);
    EXPECT_EQ(NextRuntimeInstanceID(), -10002);
}

TEST_F(Identity, PathsDifferingInAsciiCaseShareOneStream)
{
    Manager().Lock();
    int32_t first = Manager().InsertPathName("Data/Level0", true);
    int32_t second = Manager().InsertPathName("data/LEVEL0", true);
    // With false the call looks up without registering, hence -1 for an unknown path. With true
    // the path is added when absent.
    int32_t absent = Manager().InsertPathName("data/level1", false);
    Manager().Unlock();
    EXPECT_EQ(first, second);
    EXPECT_EQ(absent, -1);
    // The spelling of the first registration is the one kept; the later "data/LEVEL0" finds the
    // entry without renaming it.
    EXPECT_EQ(Manager().PathIDToPathName(first), "Data/Level0");
    EXPECT_EQ(Manager().InstanceIDForPathAndLocalID("DATA/level0", 3),
              Manager().InstanceIDForPathAndLocalID("data/level0", 3));
}

TEST_F(Identity, MissingFilesAnswerWithoutObjects)
{
    // The ID is issued although nothing exists at the path. Failure shows up when the object is
    // asked for, as null, false or -1, and a file that is simply absent logs nothing.
    int32_t id = Manager().InstanceIDForPathAndLocalID(Path("missing").c_str(), 1);
    EXPECT_EQ(InstanceIDToObject(id), nullptr);
    EXPECT_FALSE(Manager().IsObjectAvailable(id));
    EXPECT_EQ(Manager().GetSerializedClassID(id), -1);
    EXPECT_FALSE(Manager().IsStreamLoaded(Path("missing").c_str()));
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(Identity, QueriesDescribeAFileWithoutLoadingIt)
{
    // The objects are written in the order 1, 5, 3 so that the sorted listing further down can't
    // come from the writing order.
    ASSERT_TRUE(WriteAssetFile(Path("assets"), {{1, 10}, {5, 50}, {3, 30}}));
    const std::string path = Path("assets");
    int32_t id = Manager().InstanceIDForPathAndLocalID(path.c_str(), 5);
    EXPECT_TRUE(Manager().IsObjectAvailable(id));
    EXPECT_EQ(Manager().GetSerializedClassID(id), PersistentTestAsset::kClassID);
    // Local identifier 4 lies between existing ones but isn't in the file, so the query must
    // answer -1 and not the class of a neighbour.
    EXPECT_EQ(Manager().GetSerializedClassIDOfPath(path.c_str(), 4), -1);
    // The queries above read the file's object table, yet none of them may create the object
    // itself.
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);

    dynamic_array<SerializedObjectIdentifier> identifiers(kMemTempAlloc);
    Manager().GetObjectIdentifiersOfPath(path.c_str(), identifiers);
    ASSERT_EQ(identifiers.size(), 3u);
    EXPECT_EQ(identifiers[0].localIdentifierInFile, 1);
    EXPECT_EQ(identifiers[1].localIdentifierInFile, 3);
    EXPECT_EQ(identifiers[2].localIdentifierInFile, 5);
}

TEST_F(Identity, IdentityOutlivesUnloadAndReopen)
{
    ASSERT_TRUE(WriteAssetFile(Path("assets"), {{1, 10}, {2, 20}}));
    const std::string path = Path("assets");
    int32_t id = Manager().InstanceIDForPathAndLocalID(path.c_str(), 1);
    ASSERT_NE(InstanceIDToObject(id), nullptr);
    EXPECT_TRUE(Manager().IsStreamLoaded(path.c_str()));

    // Closing the stream drops the open file but not the table of identities. That is why object 1
    // keeps its ID afterwards, and why dereferencing object 2 can open the file again by its path.
    Manager().UnloadUnusedStreams();
    EXPECT_FALSE(Manager().IsStreamLoaded(path.c_str()));
    EXPECT_EQ(Manager().InstanceIDForPathAndLocalID(path.c_str(), 1), id);
    int32_t second = Manager().InstanceIDForPathAndLocalID(path.c_str(), 2);
    Object* reopened = InstanceIDToObject(second);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(static_cast<PersistentTestAsset*>(reopened)->m_Value, 20);
}

TEST_F(Identity, DestroyedObjectsAreNeverReadAgainAndKeepTheirStreamOpen)
{
    ASSERT_TRUE(WriteAssetFile(Path("assets"), {{1, 10}, {2, 20}}));
    const std::string path = Path("assets");
    int32_t id = Manager().InstanceIDForPathAndLocalID(path.c_str(), 1);
    Object* object = InstanceIDToObject(id);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsPersistent());

    // Destroying differs from unloading: the manager remembers that local identifier 1 is gone.
    // The stream then has to survive UnloadUnusedStreams, which in the preceding test closed a
    // stream with no destroyed objects.
    DestroyObjectUnchecked(object);
    EXPECT_FALSE(Manager().IsObjectAvailable(id));
    Manager().UnloadUnusedStreams();
    EXPECT_TRUE(Manager().IsStreamLoaded(path.c_str()));

    dynamic_array<SerializedObjectIdentifier> identifiers(kMemTempAlloc);
    Manager().GetObjectIdentifiersOfPath(path.c_str(), identifiers);
    // The file on disk still holds two objects; the destroyed one is left out of the listing.
    ASSERT_EQ(identifiers.size(), 1u);
    EXPECT_EQ(identifiers[0].localIdentifierInFile, 2);
    // Asking again gives a new identity, but the destroyed object is not read.
    int32_t again = Manager().InstanceIDForPathAndLocalID(path.c_str(), 1);
    EXPECT_NE(again, id);
    EXPECT_EQ(InstanceIDToObject(again), nullptr);
}

TEST_F(Identity, ForgettingAPathGivesNewIDs)
{
    int32_t id = Manager().InstanceIDForPathAndLocalID("a", 1);
    int32_t other = Manager().InstanceIDForPathAndLocalID("b", 1);
    EXPECT_TRUE(Manager().ForgetInstanceIDsOfPath("a"));
    EXPECT_FALSE(Manager().ForgetInstanceIDsOfPath("never"));
    // The old ID isn't reused for the same path and local identifier, so an ID held from before
    // can't silently come to mean the new identity. Path "b" is untouched.
    EXPECT_NE(Manager().InstanceIDForPathAndLocalID("a", 1), id);
    EXPECT_EQ(Manager().InstanceIDForPathAndLocalID("b", 1), other);
}

TEST_F(Identity, ExternalStreamsStayOpenAndRefuseASecondLoad)
{
    dynamic_array<uint8_t> bytes = AssetFileBytes({{1, 10}});
    // The serialized file sits inside a bigger file, 64 bytes in.
    dynamic_array<uint8_t> container(kMemTempAlloc);
    container.resize_initialized(64, 0xEE);
    container.insert(container.end(), bytes.begin(), bytes.end());
    ASSERT_TRUE(WriteBytes(Path("container"), container));

    // The offset 64 skips the filler and the length is that of the embedded file alone. The member
    // name is purely a key here: reads go to the container path.
    EXPECT_TRUE(Manager().LoadExternalStream("archive:/member", Path("container").c_str(), 0, 64,
                                             int64_t(bytes.size())));
    EXPECT_TRUE(Manager().IsStreamPathRegistered("archive:/member"));
    // Unlike a stream opened on demand by its path, one added through LoadExternalStream isn't
    // closed as unused. It takes the explicit UnloadStream below, which with true also removes the
    // path registration.
    Manager().UnloadUnusedStreams();
    EXPECT_TRUE(Manager().IsStreamLoaded("archive:/member"));

    Object* object = InstanceIDToObject(Manager().InstanceIDForPathAndLocalID("archive:/member", 1));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<PersistentTestAsset*>(object)->m_Value, 10);

    EXPECT_FALSE(Manager().LoadExternalStream("archive:/member", Path("container").c_str(), 0, 64, -1));
    EXPECT_TRUE(m_Log.Contains("Tryng to load a stream which is already loaded."));

    Manager().UnloadStream("archive:/member", true);
    EXPECT_FALSE(Manager().IsStreamPathRegistered("archive:/member"));
    EXPECT_FALSE(Manager().IsStreamLoaded("archive:/member"));
}

TEST_F(Identity, CompanionResourceFilesExceptStreamedOnesAreReadWhole)
{
    ASSERT_TRUE(WriteAssetFile(Path("assets"), {{1, 10}}));
    dynamic_array<uint8_t> gpu(kMemTempAlloc), cpu(kMemTempAlloc), streamed(kMemTempAlloc);
    // The three sizes differ (10, 7 and 5) so that an image placed in the wrong slot would show up
    // in the size checks.
    gpu.resize_initialized(10, 1);
    cpu.resize_initialized(7, 2);
    streamed.resize_initialized(5, 3);
    ASSERT_TRUE(WriteBytes(Path("assets.resG"), gpu));
    ASSERT_TRUE(WriteBytes(Path("assets.res"), cpu));
    ASSERT_TRUE(WriteBytes(Path("assets.resS"), streamed));

    Manager().Lock();
    int32_t index = Manager().InsertPathName(Path("assets").c_str(), true);
    // The record is a reference into the manager's own data, so it is used up before Unlock.
    // Fetching it is enough to have the file and its companions opened.
    StreamRecord& stream = Manager().GetStream(index);
    ASSERT_NE(stream.file, nullptr);
    ASSERT_NE(stream.resourceImages.images[kResourceImageGPU], nullptr);
    ASSERT_NE(stream.resourceImages.images[kResourceImageCPU], nullptr);
    EXPECT_EQ(stream.resourceImages.images[kResourceImageGPU]->data.size(), 10u);
    EXPECT_EQ(stream.resourceImages.images[kResourceImageCPU]->data.size(), 7u);
    // The .resS file exists, so the empty slot means it was deliberately not read into memory, not
    // that it was missing.
    EXPECT_EQ(stream.resourceImages.images[kResourceImageStream], nullptr);
    Manager().Unlock();
}

TEST_F(Identity, LoadErrorMessagesNameTheFile)
{
    ASSERT_TRUE(WriteAssetFile(Path("good"), {{1, 10}}));
    dynamic_array<uint8_t> newer = AssetFileBytes({{1, 10}});
    newer[11] = 99; // format version word, big-endian, low byte
    ASSERT_TRUE(WriteBytes(Path("newer"), newer));
    dynamic_array<uint8_t> junk(kMemTempAlloc);
    junk.resize_initialized(64, 0xFF);
    ASSERT_TRUE(WriteBytes(Path("junk"), junk));

    // A file that loads gives an empty message. The other two take different branches: "newer" has
    // a header that can be read but a version that is too high, while "junk" can't be recognised
    // at all and gets the general message.
    EXPECT_EQ(Manager().GetLoadErrorMessage(Path("good").c_str()), "");
    EXPECT_EQ(
        std::string(Manager().GetLoadErrorMessage(Path("newer").c_str())),
        "Failed to load '" + Path("newer") +
            "' because its serialized file version is higher than what this version of Tavro supports.");
    EXPECT_EQ(std::string(Manager().GetLoadErrorMessage(Path("junk").c_str())),
              "Unknown error occurred while loading '" + Path("junk") + "'.");
}

TEST_F(Identity, OutgoingReferencesNameTheActiveFileOrNothing)
{
    ASSERT_TRUE(WriteAssetFile(Path("active"), {{1, 10}}, {Path("other")}));
    // The file holds just object 1, yet local identifier 4 gets an ID: mapping references doesn't
    // need the target to exist.
    int32_t inActive = Manager().InstanceIDForPathAndLocalID(Path("active").c_str(), 4);
    int32_t inOther = Manager().InstanceIDForPathAndLocalID(Path("other").c_str(), 9);
    int32_t inThird = Manager().InstanceIDForPathAndLocalID(Path("third").c_str(), 2);

    // With no active file there is nothing to be relative to, so the reference comes out as zero
    // in both parts.
    LocalSerializedObjectIdentifier none = Manager().InstanceIDToLocalReference(inOther);
    EXPECT_EQ(none.localFileIndex, 0);
    EXPECT_EQ(none.localIdentifier, 0);

    Manager().Lock();
    // The lookup can pass false because asking for IDs above has already registered the path.
    Manager().SetActiveNameSpace(Manager().InsertPathName(Path("active").c_str(), false));
    Manager().Unlock();
    LocalSerializedObjectIdentifier own = Manager().InstanceIDToLocalReference(inActive);
    LocalSerializedObjectIdentifier external = Manager().InstanceIDToLocalReference(inOther);
    // File index 0 means the active file and index n its n-th external. "other" was written as the
    // first external and gives 1; "third" isn't listed, so asking for it appends it as number 2,
    // which is why the file ends up with two externals.
    LocalSerializedObjectIdentifier added = Manager().InstanceIDToLocalReference(inThird);
    EXPECT_EQ(own.localFileIndex, 0);
    EXPECT_EQ(own.localIdentifier, 4);
    EXPECT_EQ(external.localFileIndex, 1);
    EXPECT_EQ(external.localIdentifier, 9);
    EXPECT_EQ(added.localFileIndex, 2);
    EXPECT_EQ(added.localIdentifier, 2);
    EXPECT_EQ(Manager().GetSerializedFile(Path("active").c_str())->GetExternals().size(), 2u);
    EXPECT_EQ(Manager().InstanceIDToLocalReference(0).localIdentifier, 0);
    Manager().SetActiveNameSpace(-1);
}
} // namespace
