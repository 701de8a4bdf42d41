// Managed exceptions: creation by name, raising, catching, class-library kinds.
#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"

namespace
{

std::string MessageOf(PravikObject* e)
{
    return System::String::ToUtf8(pravik_exception_get_message(e));
}

TEST(Exceptions, CreatedByNameAndRaisedAsCppExceptions)
{
    PravikObject* e =
        pravik_exception_from_name_msg(pravik_get_corlib(), "System", "ArgumentException", "bad value");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(MessageOf(e), "bad value");
    try
    {
        pravik_raise_exception(e);
        FAIL() << "raise returned";
    }
    catch (const pravik::ManagedException& caught)
    {
        EXPECT_EQ(caught.Get(), e);
        EXPECT_NE(caught.As<System::ArgumentException>(), nullptr);
        EXPECT_NE(caught.As<System::SystemException>(), nullptr);
        EXPECT_EQ(caught.As<System::InvalidOperationException>(), nullptr);
    }
    // Unknown classes and classes that are no exceptions give null.
    EXPECT_EQ(pravik_exception_from_name_msg(pravik_get_corlib(), "System", "NoSuchException", "x"), nullptr);
    EXPECT_EQ(pravik_exception_from_name_msg(pravik_get_corlib(), "System", "String", "x"), nullptr);
    // Raising null raises NullReferenceException.
    try
    {
        pravik_raise_exception(nullptr);
    }
    catch (const pravik::ManagedException& caught)
    {
        EXPECT_NE(caught.As<System::NullReferenceException>(), nullptr);
    }
}

TEST(Exceptions, EngineExceptionComesFromTheEngineImage)
{
    PravikImage* engine =
        pravik_assembly_get_image(pravik_domain_assembly_open(pravik_domain_get(), "TavroEngine.dll"));
    PravikObject* e =
        pravik_exception_from_name_msg(engine, "TavroEngine", "TavroException", "engine says no");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pravik_object_get_class(e), pravik::ClassOf<TavroEngine::TavroException>());
    EXPECT_EQ(System::String::ToUtf8(e->ToString()), "TavroEngine.TavroException: engine says no");
}

TEST(Exceptions, ClassLibraryKindsHaveTheirNamesAndDefaultMessages)
{
    struct Row
    {
        const char* nameSpace;
        const char* name;
        const char* parent;
        const char* defaultMessage;
    };
    const Row rows[] = {
        {"System", "NullReferenceException", "SystemException",
         "Object reference not set to an instance of an object."},
        {"System", "ArgumentException", "SystemException", "Value does not fall within the expected range."},
        {"System", "ArgumentNullException", "ArgumentException", "Value cannot be null."},
        {"System", "ArgumentOutOfRangeException", "ArgumentException",
         "Specified argument was out of the range of valid values."},
        {"System", "InvalidOperationException", "SystemException",
         "Operation is not valid due to the current state of the object."},
        {"System", "IndexOutOfRangeException", "SystemException",
         "Index was outside the bounds of the array."},
        {"System", "InvalidCastException", "SystemException", "Specified cast is not valid."},
        {"System", "FormatException", "SystemException", "Invalid format."},
        {"System", "OverflowException", "ArithmeticException",
         "Arithmetic operation resulted in an overflow."},
        {"System", "NotSupportedException", "SystemException", "Specified method is not supported."},
        {"System", "NotImplementedException", "SystemException",
         "The method or operation is not implemented."},
        {"System", "MissingMethodException", "MissingMemberException", "Cannot find method."},
        {"System.Security", "SecurityException", "SystemException", "Security error."},
        {"System.Collections.Generic", "KeyNotFoundException", "SystemException",
         "The given key was not present in the dictionary."},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        PravikObject* e = pravik_exception_from_name_msg(pravik_get_corlib(), r.nameSpace, r.name, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(pravik_class_get_name(pravik_class_get_parent(pravik_object_get_class(e))), r.parent);
        EXPECT_EQ(MessageOf(e), r.defaultMessage);
        PravikObject* empty = pravik_exception_from_name_msg(pravik_get_corlib(), r.nameSpace, r.name, "");
        EXPECT_EQ(MessageOf(empty), "");
    }
}

TEST(Exceptions, InvalidCastCarriesTheExactText)
{
    pravik::Object* loot = pravik::New<game::Enemy::Loot>();
    try
    {
        pravik::Cast<game::Enemy>(loot);
        FAIL();
    }
    catch (const pravik::ManagedException& caught)
    {
        ASSERT_NE(caught.As<System::InvalidCastException>(), nullptr);
        EXPECT_EQ(MessageOf(caught.Get()), "Unable to cast object of type 'Loot' to type 'Enemy'.");
    }
    try
    {
        pravik::Unbox<int32_t>(pravik::Box(1.5f));
        FAIL();
    }
    catch (const pravik::ManagedException& caught)
    {
        EXPECT_EQ(MessageOf(caught.Get()), "Unable to cast object of type 'Single' to type 'Int32'.");
    }
}

TEST(Exceptions, ExceptionsSurviveCollectionsWhileInFlight)
{
    try
    {
        try
        {
            pravik::ThrowInvalidOperation("kept alive");
        }
        catch (const pravik::ManagedException&)
        {
            pravik_gc_collect();
            for (int i = 0; i < 20000; ++i)
                pravik::Str("garbage to reuse freed memory");
            throw;
        }
    }
    catch (const pravik::ManagedException& caught)
    {
        EXPECT_EQ(MessageOf(caught.Get()), "kept alive");
    }
}

TEST(Exceptions, ToStringIncludesInnerException)
{
    auto* inner = pravik::NewException<System::FormatException>("inner text");
    auto* outer = pravik::New<System::InvalidOperationException>();
    outer->Ctor(pravik::Str("outer text"), inner);
    std::string text = System::String::ToUtf8(outer->ToString());
    EXPECT_EQ(
        text.rfind("System.InvalidOperationException: outer text ---> System.FormatException: inner text", 0),
        0u);
}

} // namespace
