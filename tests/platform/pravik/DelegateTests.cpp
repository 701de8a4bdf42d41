// Delegates: targets, invocation order, combine and remove.
#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"
#include "platform/pravik/Delegate.h"

namespace
{

class Log : public pravik::Object
{
    PRAVIK_OBJECT(Log, pravik::Object)
public:
    void Append(const char* what)
    {
        text = System::String::Concat(text ? text : System::String::Empty(), pravik::Str(what));
    }
    int32_t A(int32_t x)
    {
        Append("a");
        return x + 1;
    }
    int32_t B(int32_t x)
    {
        Append("b");
        return x * 10;
    }
    System::String* text;
};

class Transform : public pravik::DelegateOf<int32_t(int32_t)>
{
    PRAVIK_OBJECT(Transform, pravik::DelegateOf<int32_t(int32_t)>)
};

int32_t g_staticCalls = 0;
int32_t Negate(int32_t x)
{
    ++g_staticCalls;
    return -x;
}

} // namespace

PRAVIK_DEFINE_CLASS(Log, {.image = "Assembly - Game.dll", .name = "DelegateLog"});
PRAVIK_DEFINE_CLASS(Transform, {.image = "Assembly - Game.dll",
                                .name = "Transform",
                                .declaringType = &pravik::ClassOf<Log>,
                                .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed});

namespace
{

std::string Text(Log* log)
{
    return System::String::ToUtf8(log->text);
}

TEST(Delegates, CallInstanceStaticAndClosureTargets)
{
    auto* log = pravik::New<Log>();
    auto* a = pravik::NewDelegate<Transform, &Log::A>(log);
    EXPECT_EQ(a->Invoke(1), 2);
    EXPECT_EQ(a->get_Target(), log);
    g_staticCalls = 0;
    auto* s = pravik::NewDelegate<Transform, &Negate>();
    EXPECT_EQ(s->Invoke(4), -4);
    EXPECT_EQ(s->get_Target(), nullptr);
    EXPECT_EQ(g_staticCalls, 1);
    System::String* captured = pravik::Str("closure");
    auto* c = pravik::NewDelegate<Transform>([captured](int32_t x) { return x + captured->Length(); });
    pravik_gc_collect();
    EXPECT_EQ(c->Invoke(1), 8);
    EXPECT_THROW((pravik::NewDelegate<Transform, &Log::A>(static_cast<Log*>(nullptr))),
                 pravik::ManagedException);
}

TEST(Delegates, CombinedDelegatesRunInOrderAndReturnTheLastResult)
{
    auto* log = pravik::New<Log>();
    auto* a = pravik::NewDelegate<Transform, &Log::A>(log);
    auto* b = pravik::NewDelegate<Transform, &Log::B>(log);
    Transform* both = pravik::Combine(a, b);
    EXPECT_EQ(both->Invoke(3), 30);
    EXPECT_EQ(Text(log), "ab");
    EXPECT_EQ(pravik::Combine<Transform>(nullptr, a), a);
    EXPECT_EQ(pravik::Combine<Transform>(a, nullptr), a);
    Transform* abab = pravik::Combine(both, both);
    EXPECT_EQ(abab->GetInvocationList()->Length(), 4u);
}

TEST(Delegates, RemoveTakesOutTheLastOccurrence)
{
    auto* log = pravik::New<Log>();
    auto* a = pravik::NewDelegate<Transform, &Log::A>(log);
    auto* b = pravik::NewDelegate<Transform, &Log::B>(log);
    struct Row
    {
        std::string source; // letters in call order
        std::string remove;
        std::string expected;
    };
    const Row rows[] = {
        {"ab", "a", "b"}, {"aba", "a", "ab"}, {"abab", "ab", "ab"}, {"ab", "ba", "ab"},
        {"a", "a", ""},   {"ab", "", "ab"},   {"aab", "aa", "b"},
    };
    auto build = [&](const std::string& letters)
    {
        Transform* d = nullptr;
        for (char c : letters)
        {
            // A fresh delegate object per entry: equal by target and method.
            Transform* one = c == 'a' ? pravik::NewDelegate<Transform, &Log::A>(log)
                                      : pravik::NewDelegate<Transform, &Log::B>(log);
            d = pravik::Combine(d, one);
        }
        return d;
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.source + " - " + r.remove);
        Transform* result = pravik::Remove(build(r.source), build(r.remove));
        log->text = nullptr;
        if (result)
            result->Invoke(0);
        EXPECT_EQ(Text(log), r.expected);
    }
    (void)a;
    (void)b;
}

TEST(Delegates, EqualityIsByTargetAndMethod)
{
    auto* log = pravik::New<Log>();
    auto* other = pravik::New<Log>();
    EXPECT_TRUE(System::Delegate::op_Equality(pravik::NewDelegate<Transform, &Log::A>(log),
                                              pravik::NewDelegate<Transform, &Log::A>(log)));
    EXPECT_FALSE(System::Delegate::op_Equality(pravik::NewDelegate<Transform, &Log::A>(log),
                                               pravik::NewDelegate<Transform, &Log::A>(other)));
    EXPECT_FALSE(System::Delegate::op_Equality(pravik::NewDelegate<Transform, &Log::A>(log),
                                               pravik::NewDelegate<Transform, &Log::B>(log)));
    EXPECT_TRUE(System::Delegate::op_Equality(nullptr, nullptr));
}

TEST(Delegates, EventsAddAndRemoveHandlers)
{
    auto* log = pravik::New<Log>();
    Transform* event = nullptr;
    pravik::EventAdd(event, pravik::NewDelegate<Transform, &Log::A>(log));
    pravik::EventAdd(event, pravik::NewDelegate<Transform, &Log::B>(log));
    pravik::EventRemove(event, pravik::NewDelegate<Transform, &Log::A>(log));
    event->Invoke(1);
    EXPECT_EQ(Text(log), "b");
    pravik::EventRemove(event, pravik::NewDelegate<Transform, &Log::B>(log));
    EXPECT_EQ(event, nullptr);
}

TEST(Delegates, InvokeThroughTheRuntime)
{
    PravikMethod* invoke = pravik_class_get_method_from_name(pravik::ClassOf<System::Action>(), "Invoke", 0);
    ASSERT_NE(invoke, nullptr);
    static int calls;
    calls = 0;
    auto* action = pravik::NewDelegate<System::Action>([] { ++calls; });
    PravikObject* exc;
    pravik_runtime_invoke(invoke, action, nullptr, &exc);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pravik_class_is_subclass_of(
        pravik::ClassOf<System::Action>(),
        pravik_class_from_name(pravik_get_corlib(), "System", "MulticastDelegate")));
}

} // namespace
