// The device's local cloud store: values by key in one JSON file of the
// account's folder, keys that name no path, two stores (and two processes) on
// one folder seeing each other's writes as changes on the server, and a
// damaged file kept aside while the store starts empty.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/uikit/LocalCloudStore.h"
#include "tests/platform/uikit/UIKitReportCapture.h"

namespace
{

// The tests drive UIKitLocalCloudStore on a real folder and judge it twice, by its own answers and
// by the bytes it leaves on disk. ReadFile and WriteFile go past the store, to see the exact JSON
// or to plant a file the store did not write. Several store objects on one folder stand for later
// runs or other devices, while fork gives a truly separate process. Synchronise depends on order:
// a store's first call only sets its baseline, so a test makes that call before the change it
// wants reported.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller's next line runs.
void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sorted because a directory iterator promises no order, while the callers compare the whole list.
std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the work in a child process and answers whether it succeeded there.
template <typename Work> bool InAnotherProcess(Work work)
{
    const pid_t child = fork();
    // _exit ends the child without unwinding, so it neither runs TearDown, which would delete the
    // folder under the parent, nor prints test results of its own.
    if (child == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    // The order of the checks matters: a failed fork gives -1, and waitpid(-1) would wait for any
    // child. The exit status is read only once the child is known to have ended normally.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives each test a folder path that does not exist yet; a test that needs files there before the
// store opens creates the folder itself.
class LocalCloudStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run side by side out of each other's
        // folders.
        m_Folder = (std::filesystem::temp_directory_path() /
                    ("tavro-cloud-" + std::to_string(getpid()) + "-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                       .string();
        // Clears what a broken-off run with the same process id may have left. A folder that is
        // not there is no error.
        std::filesystem::remove_all(m_Folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }
    std::filesystem::path StoreFile() const { return m_Folder + "/" + UIKitLocalCloudStore::kStoreFileName; }
    std::string m_Folder;
};

TEST_F(LocalCloudStore, ValuesComeBackFromTheFolderOneFileAndNoKeyNamesAPath)
{
    UIKitLocalCloudStore store(m_Folder);
    ASSERT_TRUE(store.IsAvailable());
    EXPECT_EQ(store.StorePath(), StoreFile().string());
    std::string value;
    EXPECT_FALSE(store.GetString("auto", value));
    ASSERT_TRUE(store.SetString("../../escape/\x01key", "one"));
    ASSERT_TRUE(store.SetString("slot", "{\"exp\":5}"));
    ASSERT_TRUE(store.GetString("../../escape/\x01key", value));
    EXPECT_EQ(value, "one");
    EXPECT_EQ(NamesIn(m_Folder), (std::vector<std::string>{"store.json", "store.lock"}))
        << "one store file and its lock, no temporary file left";
    // The text is pinned byte for byte: no spaces, keys in sorted order ('.' comes before 's'),
    // and the quotes inside the value escaped.
    EXPECT_EQ(ReadFile(StoreFile()), R"({"../../escape/\u0001key":"one","slot":"{\"exp\":5}"})");

    const std::string before = ReadFile(StoreFile());
    EXPECT_FALSE(store.SetString("big", std::string(UIKitLocalCloudStore::kMaxValueBytes + 1, 'x')));
    // The length is given because the zero byte would otherwise end the text after one byte. 0xFF
    // appears nowhere in valid UTF-8.
    EXPECT_FALSE(store.SetString("bytes", std::string("\xFF\x00\xFE", 3))) << "the store keeps texts";
    // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it, so keys are held to the
    // same rule as values.
    EXPECT_FALSE(store.SetString("\xC3\x28", "key no text"));
    EXPECT_EQ(ReadFile(StoreFile()), before) << "a refused value changes nothing";
    // The bound itself is allowed and one byte more is not. This write changes the file, so it has
    // to follow the comparison with the earlier bytes.
    EXPECT_TRUE(store.SetString("most", std::string(UIKitLocalCloudStore::kMaxValueBytes, 'x')));

    ASSERT_TRUE(store.RemoveKey("slot"));
    // Removing a key that is not there counts as success, so a caller need not look first.
    EXPECT_TRUE(store.RemoveKey("never there"));
    EXPECT_FALSE(store.GetString("slot", value));
    UIKitLocalCloudStore again(m_Folder);
    EXPECT_TRUE(again.GetString("../../escape/\x01key", value)) << "kept across runs";
    EXPECT_FALSE(again.GetString("slot", value));
}

TEST_F(LocalCloudStore, ValuesOfOtherKindsReadAsNoTextAndSurviveWrites)
{
    std::filesystem::create_directories(m_Folder);
    WriteFile(StoreFile(), R"({"count":3,"list":[1,"a"],"name":"x"})");
    UIKitLocalCloudStore store(m_Folder);
    std::string value;
    EXPECT_FALSE(store.GetString("count", value));
    EXPECT_FALSE(store.GetString("list", value));
    ASSERT_TRUE(store.GetString("name", value));
    EXPECT_EQ(value, "x");
    // A write puts out the whole document again, so entries this store cannot read as text must be
    // carried through it unchanged.
    ASSERT_TRUE(store.SetString("name", "y"));
    EXPECT_EQ(ReadFile(StoreFile()), R"({"count":3,"list":[1,"a"],"name":"y"})");
}

TEST_F(LocalCloudStore, FlagsNumbersAndCollectionsAreKeptAsJsonAndReadAsTheirKind)
{
    UIKitLocalCloudStore store(m_Folder);
    ASSERT_TRUE(store.SetBool("flag", true));
    // 2^40 + 3 = 1099511627779 does not fit in 32 bits, so a narrowing anywhere on the way to the
    // file or back would show.
    ASSERT_TRUE(store.SetLong("count", (int64_t(1) << 40) + 3));
    ASSERT_TRUE(store.SetLong("negative", -7));
    ASSERT_TRUE(store.SetDouble("ratio", 0.25));
    // The spaces given here are missing from the file below: the collection is parsed and written
    // out again, not pasted in as text.
    ASSERT_TRUE(store.SetArray("list", R"([1, "a", {"b": null}])"));
    ASSERT_TRUE(store.SetDictionary("map", R"({"k": [true]})"));
    ASSERT_TRUE(store.SetString("text", "5"));
    EXPECT_EQ(ReadFile(StoreFile()), R"({"count":1099511627779,"flag":true,"list":[1,"a",{"b":null}],)"
                                     R"("map":{"k":[true]},"negative":-7,"ratio":0.25,"text":"5"})");
    // Stored after the file was compared, so only the value read back is checked and not how 1e30
    // is spelled in the JSON.
    ASSERT_TRUE(store.SetDouble("huge", 1e30));

    const std::string before = ReadFile(StoreFile());
    // Text that parses is still refused when its outermost kind does not match the method called.
    EXPECT_FALSE(store.SetArray("x", "{}"));
    EXPECT_FALSE(store.SetDictionary("x", "[1]"));
    EXPECT_FALSE(store.SetArray("x", "[1,"));
    EXPECT_FALSE(store.SetDouble("x", std::numeric_limits<double>::quiet_NaN())) << "JSON has no text for it";
    EXPECT_FALSE(store.SetDouble("x", std::numeric_limits<double>::infinity()));
    EXPECT_EQ(ReadFile(StoreFile()), before) << "a refused value changes nothing";

    UIKitLocalCloudStore reader(m_Folder);
    // What each getter answers for each stored kind. Numbers convert among themselves: 0.25 is a
    // true flag and the integer 0. 1e30 lies outside int64_t, where a plain cast would be
    // undefined, and reads as 0. Text, collections and absent keys read as false and zero, so the
    // text "5" is not turned into a number.
    const struct
    {
        const char* key;
        bool flag;
        int64_t integer;
        double real;
        const char* collection; // null when the key holds none
    } cases[] = {
        {"flag", true, 1, 1.0, nullptr},           {"count", true, 1099511627779, 1099511627779.0, nullptr},
        {"negative", true, -7, -7.0, nullptr},     {"ratio", true, 0, 0.25, nullptr},
        {"huge", true, 0, 1e30, nullptr},          {"list", false, 0, 0.0, R"([1,"a",{"b":null}])"},
        {"map", false, 0, 0.0, R"({"k":[true]})"}, {"text", false, 0, 0.0, nullptr},
        {"absent", false, 0, 0.0, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(reader.GetBool(c.key), c.flag);
        EXPECT_EQ(reader.GetLong(c.key), c.integer);
        EXPECT_EQ(reader.GetDouble(c.key), c.real);
        std::string json;
        EXPECT_EQ(reader.GetCollection(c.key, json), c.collection != nullptr);
        if (c.collection != nullptr)
        {
            EXPECT_EQ(json, c.collection);
        }
        // Only the key "text" holds a string; numbers, flags and collections are not turned into
        // one.
        EXPECT_EQ(reader.GetString(c.key, json), std::string(c.key) == "text");
    }
}

TEST_F(LocalCloudStore, TwoStoresOnOneFolderSeeEachOthersWritesAtTheirNextSynchronisation)
{
    UIKitLocalCloudStore first(m_Folder);
    UIKitLocalCloudStore second(m_Folder);
    first.SetString("kept", "a");
    EXPECT_TRUE(first.Synchronise().empty()) << "the first synchronisation only records";
    // The second store sets its baseline here, with "kept" already in it, so that key is not
    // reported to it as new.
    EXPECT_TRUE(second.Synchronise().empty());
    second.SetString("auto", "from the other device");
    EXPECT_TRUE(second.Synchronise().empty()) << "its own write is no outside change";
    EXPECT_EQ(first.Synchronise(), std::vector<std::string>{"auto"});
    // A change is reported once; the call before took it into the baseline.
    EXPECT_TRUE(first.Synchronise().empty());
    std::string value;
    ASSERT_TRUE(first.GetString("auto", value));
    EXPECT_EQ(value, "from the other device");

    first.SetString("kept", "b");
    first.RemoveKey("auto");
    // "kept" comes first although "auto" sorts before it, so the order shows the grouping and not
    // the alphabet.
    EXPECT_EQ(second.Synchronise(), (std::vector<std::string>{"kept", "auto"})) << "changes, then removals";
    EXPECT_TRUE(first.Synchronise().empty());
}

TEST_F(LocalCloudStore, AnotherProcesssWriteIsAChangeAndConcurrentWritersLoseNoKey)
{
    UIKitLocalCloudStore store(m_Folder);
    store.SetString("mine", "1");
    // Sets the baseline before the other process writes. Without it the next call would be the
    // first one and report nothing.
    store.Synchronise();
    const std::string folder = m_Folder;
    ASSERT_TRUE(InAnotherProcess([&] { return UIKitLocalCloudStore(folder).SetString("save", "theirs"); }));
    EXPECT_EQ(store.Synchronise(), std::vector<std::string>{"save"});

    // Both processes write their own keys at once; each write reads the
    // store again under the folder's lock, so every key is there at the end.
    constexpr int kKeys = 40;
    // Parent and child both go on into the block below; only the value of child tells them apart.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    {
        // Made after the fork, so each process has a store object of its own and they share
        // nothing but the folder.
        UIKitLocalCloudStore writer(folder);
        const std::string prefix = child == 0 ? "child." : "parent.";
        bool written = true;
        // The call stands before "&& written", so a failed write is remembered but the remaining
        // keys are still tried.
        for (int i = 0; i < kKeys; ++i)
            written = writer.SetString(prefix + std::to_string(i), std::to_string(i)) && written;
        // The child has to leave here, or it would run the rest of the test, and TearDown, beside
        // the parent.
        if (child == 0)
            _exit(written ? 0 : 1);
        EXPECT_TRUE(written);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> changed = store.Synchronise();
    // 40 keys from each process make 80. "mine" and "save" are not among them, being in the
    // baseline already.
    EXPECT_EQ(changed.size(), size_t(2 * kKeys));
    UIKitLocalCloudStore reader(folder);
    std::string value;
    for (const char* prefix : {"child.", "parent."})
        for (int i = 0; i < kKeys; ++i)
            EXPECT_TRUE(reader.GetString(prefix + std::to_string(i), value)) << prefix << i;
}

TEST_F(LocalCloudStore, ADamagedFileIsKeptAsideReportedAndTheStoreStartsEmpty)
{
    std::string sound;
    {
        UIKitLocalCloudStore writer(m_Folder);
        ASSERT_TRUE(writer.SetString("save", R"({"exp":1200,"stage":"7"})"));
        ASSERT_TRUE(writer.SetString("name", "Ada"));
        sound = ReadFile(StoreFile());
    }
    std::string flipped = sound;
    // '{' is 0x7B and becomes 0x5B, which is '[', so the text opens as an array but goes on like
    // an object.
    flipped[0] = char(flipped[0] ^ 0x20);
    std::string quote = sound;
    // Finds the first colon, the one after "name" since the keys are sorted. The closing quote
    // before it, 0x22, becomes '#' (0x23), so the key runs on to the next quote.
    quote[quote.find(':') - 1] ^= 0x01;
    // Each entry fails in its own way. The last one is well-formed JSON and is refused for its
    // depth alone, 100 arrays inside an object.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", sound.substr(0, sound.size() / 2)},
        {"cut by one byte", sound.substr(0, sound.size() - 1)},
        {"first byte flipped", flipped},
        {"a quote flipped", quote},
        {"no text", std::string("\xFF\xFE\x00{", 4)},
        {"a value no UTF-8", "{\"save\":\"\xC3\x28\"}"},
        {"no object", "[\"save\",\"x\"]"},
        {"empty", ""},
        {"nested too deep", "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        WriteFile(m_Folder + "/other-file", "left alone");
        // Takes the first name for a damaged file, so the store has to move on to ".damaged.2" and
        // not replace the earlier one.
        WriteFile(StoreFile().string() + UIKitLocalCloudStore::kDamagedSuffix, "an earlier damaged file");
        WriteFile(StoreFile(), c.bytes);
        // Set up before the store exists, so a report made while it opens is caught as well as one
        // made on the first read.
        UIKitReportCapture reports;
        UIKitLocalCloudStore store(m_Folder);
        std::string value;
        EXPECT_FALSE(store.GetString("save", value)) << "the store starts empty";
        EXPECT_TRUE(reports.Contains("does not read")) << reports.Reports();
        EXPECT_TRUE(reports.Contains("kept aside"));
        EXPECT_FALSE(std::filesystem::exists(StoreFile()));
        EXPECT_EQ(ReadFile(StoreFile().string() + ".damaged.2"), c.bytes)
            << "kept whole, beside the earlier one";
        EXPECT_EQ(ReadFile(StoreFile().string() + ".damaged"), "an earlier damaged file");
        EXPECT_EQ(ReadFile(m_Folder + "/other-file"), "left alone");

        ASSERT_TRUE(store.SetString("save", "new"));
        ASSERT_TRUE(UIKitLocalCloudStore(m_Folder).GetString("save", value));
        EXPECT_EQ(value, "new");
        // The first and the last place found are the same, so the text occurs exactly once, even
        // after the later read and write.
        EXPECT_EQ(reports.Reports().find("does not read"), reports.Reports().rfind("does not read"))
            << "reported once";
    }
}

TEST_F(LocalCloudStore, AStoreThatIsOpenSeesItsFileDamagedAndWritesASoundOneAgain)
{
    UIKitLocalCloudStore store(m_Folder);
    ASSERT_TRUE(store.SetString("save", "1"));
    // Records "save" in the baseline, so that its loss with the damaged file can later be reported
    // as a change.
    store.Synchronise();
    UIKitReportCapture reports;
    // The closing brace is missing. The store was sound when it opened, so it must look at the
    // file again and not answer from what it read earlier.
    WriteFile(StoreFile(), "{\"save\":\"2\"");
    std::string value;
    EXPECT_FALSE(store.GetString("save", value));
    EXPECT_EQ(store.Synchronise(), std::vector<std::string>{"save"}) << "the value went with the file";
    EXPECT_EQ(ReadFile(StoreFile().string() + ".damaged"), "{\"save\":\"2\"");
    ASSERT_TRUE(store.SetString("save", "3"));
    EXPECT_EQ(ReadFile(StoreFile()), R"({"save":"3"})");
}

TEST_F(LocalCloudStore, SomethingThatIsNoFileWhereTheStoreShouldBeReadsEmptyAndRefusesWrites)
{
    // Puts a folder where the file belongs, which can neither be read as a store nor be replaced
    // by a written one.
    std::filesystem::create_directories(StoreFile());
    UIKitLocalCloudStore store(m_Folder);
    std::string value;
    EXPECT_FALSE(store.GetString("save", value));
    EXPECT_FALSE(store.SetString("save", "x"));
    EXPECT_TRUE(store.Synchronise().empty());
    EXPECT_EQ(NamesIn(m_Folder), (std::vector<std::string>{"store.json", "store.lock"}))
        << "no temporary file left";
}

TEST_F(LocalCloudStore, WithoutAnAccountEverythingIsRefused)
{
    UIKitLocalCloudStore store("");
    std::string value;
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_FALSE(store.SetString("auto", "x"));
    EXPECT_FALSE(store.GetString("auto", value));
    // Refused here, although removing an absent key succeeds in a store that is available.
    EXPECT_FALSE(store.RemoveKey("auto"));
    EXPECT_TRUE(store.Synchronise().empty());
}

} // namespace
