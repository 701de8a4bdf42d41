#include <gtest/gtest.h>

#include "runtime/imgui/GUIManager.h"
#include "runtime/imgui/IMGUIModule.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"

// The GUI's row of the start-up list makes the module once the classes are
// initialized and destroys it at shutdown, so that a second start in the same
// process (the shell's tests launch the application more than once) has a
// module and a GUI manager of its own, not none.
TEST(IMGUIStartUp, TheShutdownDestroysTheModuleAndASecondStartMakesItAnew)
{
    const EngineLibraryStartUp row = IMGUIStartUp();
    ASSERT_EQ(row.library, EngineLibrary::kIMGUI);
    ASSERT_NE(row.classesInitialized, nullptr);
    ASSERT_NE(row.shutDown, nullptr);
    IIMGUI& none = GetIMGUIModule();
    for (int start = 0; start < 2; ++start)
    {
        row.classesInitialized();
        EXPECT_NE(&GetIMGUIModule(), &none) << "start " << start;
        EXPECT_NE(GetGUIManagerPtr(), nullptr) << "start " << start;
        row.shutDown();
        EXPECT_EQ(&GetIMGUIModule(), &none) << "start " << start;
        EXPECT_EQ(GetGUIManagerPtr(), nullptr) << "start " << start;
    }
}
