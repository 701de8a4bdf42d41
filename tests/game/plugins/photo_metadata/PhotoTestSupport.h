#pragma once
// What the photo-metadata tests share: byte conversions between the tests'
// vectors and managed arrays, and the check that a call raises a managed
// exception of one class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/pravik/Array.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/io/MemoryStream.h"
#include "tests/game/support/PhotoFixtures.h"

namespace photo_test
{

using Bytes = std::vector<uint8_t>;

inline pravik::Array<uint8_t>* Managed(const Bytes& bytes)
{
    auto* a = pravik::Array<uint8_t>::New(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(a->Data(), bytes.data(), bytes.size());
    return a;
}

inline Bytes Native(pravik::Array<uint8_t>* a)
{
    return a ? Bytes(a->Data(), a->Data() + a->Length()) : Bytes();
}

inline System::IO::MemoryStream* StreamOver(const Bytes& bytes)
{
    return pravik::New<System::IO::MemoryStream>(Managed(bytes), false);
}

template <typename E, typename F>::testing::AssertionResult Raises(F&& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        if (e.As<E>() != nullptr)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised " << e.Get()->GetClass()->decl.name << ": "
                                             << System::String::ToUtf8(e.Get()->get_Message());
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

inline std::string TempPath(const std::string& name)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two checkouts' runs of one test, side by side on
    // one machine, off each other's files.
    return ::testing::TempDir() + "photo_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" +
           info->name() + "_" + name;
}

} // namespace photo_test
