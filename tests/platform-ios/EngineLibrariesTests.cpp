#include <gtest/gtest.h>

#include "runtime/launch/EngineLibraries.h"

// The application's list, which the shell's tests start with, is the one
// start-up order itself: every row in its place, each returned by its own
// library with its own name, none left out.
TEST(EngineLibraries, EveryRowOfTheOneOrderStandsInItsPlace)
{
    const std::span<const EngineLibraryStartUp> libraries = EngineLibraries();
    ASSERT_EQ(libraries.size(), size_t(EngineLibrary::kShell));
    for (size_t row = 0; row < libraries.size(); ++row)
    {
        EXPECT_EQ(libraries[row].library, EngineLibrary(row)) << GetEngineLibraryName(EngineLibrary(row));
        EXPECT_TRUE(libraries[row].supplyClasses != nullptr || libraries[row].classesInitialized != nullptr)
            << GetEngineLibraryName(EngineLibrary(row)) << " adds nothing to start-up";
    }
    EXPECT_STREQ(GetEngineLibraryName(EngineLibrary::kPersistence), "Persistence");
    EXPECT_STREQ(GetEngineLibraryName(EngineLibrary::kIMGUIBindings), "IMGUIBindings");
    EXPECT_STREQ(GetEngineLibraryName(EngineLibrary::kShell), "Shell");
    EXPECT_STREQ(GetEngineLibraryName(EngineLibrary::kUnlisted), "");
}
