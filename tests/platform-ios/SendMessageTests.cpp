/*
 * Checks the queue that carries messages from native code to game objects, and the small value,
 * digest and matrix helpers that go with it. TavroSendMessage only queues; delivery happens when
 * DispatchAll hands the entries to the deliver function in place. Most queue tests install a
 * function that writes each entry to a shared list as text, and then compare that list. With a
 * null deliver function the entries take the scripts' path, and the results are read from the
 * captured console.
 */
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform-ios/SendMessage.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/support/ReportCapture.h"

namespace SendMessageTests
{
namespace
{
// Filled by the deliver functions during DispatchAll, so it needs no lock even when the senders
// run on other threads.
std::vector<std::string> g_Delivered;

// Gives "object.method(text)"; an entry whose three strings are empty comes out as ".()".
std::string Describe(const SendMessageEntry& entry)
{
    return std::string(entry.objectName.c_str()) + "." + entry.methodName.c_str() + "(" +
           entry.value.text.c_str() + ")";
}

void Record(const SendMessageEntry& entry)
{
    g_Delivered.push_back(Describe(entry));
}

// Every delivery sends the message on again, one level deeper.
void Resend(const SendMessageEntry& entry)
{
    Record(entry);
    // The added plus sign shows the generation: "a" is sent on as "a+", and that one as "a++".
    std::string next = std::string(entry.value.text.c_str()) + "+";
    TavroSendMessage(entry.objectName.c_str(), entry.methodName.c_str(), next.c_str());
}

class SendMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Delivered.clear();
        GetSendMessageQueue().SetDeliverFunction(&Record);
    }
    void TearDown() override
    {
        // Record goes in before the drain because Resend would queue new messages during the pass
        // and leave some behind for the next test.
        GetSendMessageQueue().SetDeliverFunction(&Record);
        GetSendMessageQueue().DispatchAll(); // nothing left for the next test
        GetSendMessageQueue().SetDeliverFunction(nullptr);
    }
};
} // namespace

TEST_F(SendMessageTest, MessagesArriveInTheOrderSentAsStringsAndNullsAreEmpty)
{
    TavroSendMessage("Board", "OnMove", "e2e4");
    // Null arguments do not drop the message: it is queued with empty strings and keeps its place
    // between the other two.
    TavroSendMessage(nullptr, nullptr, nullptr);
    TavroSendMessage("Board", "OnMove", "");
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 3);
    GetSendMessageQueue().DispatchAll();
    EXPECT_EQ(g_Delivered, (std::vector<std::string>{"Board.OnMove(e2e4)", ".()", "Board.OnMove()"}));
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 0);
}

// A handler that sends again used to keep the pass going for ever: a pass
// now delivers what was queued when it began and what those handlers sent;
// the next generation waits for the next frame.
TEST_F(SendMessageTest, AResendingHandlerIsDeliveredOnceInThePassAndTheRestWaitsAFrame)
{
    GetSendMessageQueue().SetDeliverFunction(&Resend);
    TavroSendMessage("Board", "Ping", "a");
    TavroSendMessage("Board", "Ping", "b");
    GetSendMessageQueue().DispatchAll();
    EXPECT_EQ(g_Delivered, (std::vector<std::string>{"Board.Ping(a)", "Board.Ping(b)", "Board.Ping(a+)",
                                                     "Board.Ping(b+)"}));
    // The pass began with a and b and also delivered a+ and b+; handling those queued a++ and b++,
    // which are the two still waiting.
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 2);
    g_Delivered.clear();
    GetSendMessageQueue().DispatchAll();
    EXPECT_EQ(g_Delivered, (std::vector<std::string>{"Board.Ping(a++)", "Board.Ping(b++)", "Board.Ping(a+++)",
                                                     "Board.Ping(b+++)"}));
}

// Senders on other threads each copy their message in under the queue's lock.
TEST_F(SendMessageTest, SendersOnSeveralThreadsLoseNoMessage)
{
    constexpr int kThreads = 4;
    constexpr int kMessages = 200;
    struct Sender
    {
        // A static member of a local struct gives the plain function pointer that Thread::Run is
        // passed, and keeps the sender inside the test.
        static void* Run(void*)
        {
            for (int i = 0; i < kMessages; ++i)
                TavroSendMessage("Board", "Count", "x");
            return nullptr;
        }
    };
    Thread threads[kThreads];
    for (Thread& thread : threads)
        thread.Run(&Sender::Run, nullptr);
    // All senders must have finished before the dispatch; a message queued after the pass began
    // could be missing from the count.
    for (Thread& thread : threads)
        thread.WaitForExit();
    GetSendMessageQueue().DispatchAll();
    // 4 threads with 200 messages each make 800. Only the number is checked, since the order
    // between threads is not fixed.
    EXPECT_EQ(g_Delivered.size(), size_t(kThreads * kMessages));
}

// Delivery by the scripts' path: an unknown or inactive object gets the "not
// found" line and is dropped; an object without script receivers gets the
// "no receiver" line. A child is reached by its hierarchy path.
TEST_F(SendMessageTest, UndeliverableMessagesAreReportedOnceAndDropped)
{
    // Null selects the scripts' path in place of a recording function.
    GetSendMessageQueue().SetDeliverFunction(nullptr);
    GameObject* root = CreateGameObject("Root", "Transform", nullptr);
    GameObject* child = CreateGameObject("Child", "Transform", nullptr);
    child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
    GameObject* hidden = CreateGameObject("Hidden", "Transform", nullptr);
    // The object still exists but is inactive, which the lookup treats the same as a name that
    // does not exist.
    hidden->Deactivate(0);

    ReportCapture log;
    TavroSendMessage("Nobody", "OnHello", "1");
    TavroSendMessage("Hidden", "OnHello", "2");
    TavroSendMessage("Root/Child", "OnHello", "3");
    GetSendMessageQueue().DispatchAll();
    EXPECT_EQ(log.Console(), "SendMessage: object Nobody not found!\n"
                             "SendMessage: object Hidden not found!\n"
                             "SendMessage: object Root/Child does not have receiver for function OnHello!\n");

    // Not kept for later: a matching object made afterwards hears nothing.
    log.Clear();
    GameObject* late = CreateGameObject("Nobody", "Transform", nullptr);
    GetSendMessageQueue().DispatchAll();
    EXPECT_EQ(log.Console(), "");

    // Child is not in the list because it hangs below root and goes with it.
    for (GameObject* object : {late, hidden, root})
        DestroyObjectWithChecks(object, true);
}

TEST(SendMessageValue, CopiesAreDeepDownToNestedArrays)
{
    SendMessageValue value;
    value.kind = kSendMessageArray;
    value.ResizeElements(2);
    value.elements[0].kind = kSendMessageText;
    value.elements[0].text = SendMessageString("inner");
    value.elements[1].kind = kSendMessageArray;
    value.elements[1].ResizeElements(1);
    value.elements[1].elements[0].kind = kSendMessageInteger;
    value.elements[1].elements[0].integer = 7;

    SendMessageValue copy = value;
    // The original is changed after the copy at both depths, so a copy that shared its text or its
    // nested array would show "changed" or 8.
    value.elements[0].text = SendMessageString("changed");
    value.elements[1].elements[0].integer = 8;
    ASSERT_EQ(copy.count, 2);
    EXPECT_STREQ(copy.elements[0].text.c_str(), "inner");
    // Compares the addresses of the nested arrays: each value must own its own block, not just
    // hold equal contents.
    EXPECT_NE(copy.elements[1].elements, value.elements[1].elements);
    EXPECT_EQ(copy.elements[1].elements[0].integer, 7);
    EXPECT_EQ(SendMessageValue().kind, kSendMessageNone);
}

TEST(SendMessageUtilities, DigestsPrintAsFortyLowercaseHexDigits)
{
    // The length is passed separately, so the empty input is a valid case. The last input has 56
    // bytes; with SHA-1's padding byte and 8-byte length it no longer fits one 64-byte block, so
    // it exercises a second one.
    const struct
    {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(
            ComputeSHA1Hex(reinterpret_cast<const uint8_t*>(each.input.data()), uint32_t(each.input.size())),
            each.digest)
            << each.input;
}

TEST(SendMessageUtilities, TheTransposeSwapsRowsAndColumns)
{
    float source[16], transposed[16], copy[16];
    // Sixteen different numbers make a misplaced element visible: transposed[1] must be source[4],
    // which is 4.
    for (int i = 0; i < 16; ++i)
        source[i] = float(i);
    TransposeMatrix4x4f(source, transposed);
    CopyMatrix4x4f(source, copy);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(transposed[row * 4 + column], source[column * 4 + row]);
    EXPECT_EQ(std::vector<float>(copy, copy + 16), std::vector<float>(source, source + 16));
}
} // namespace SendMessageTests
