// A skin asset as the data builder writes it, loaded as an asset file is
// loaded: intact it gives back its styles and settings; cut short or with
// bits flipped it loads to a skin that still answers every standard style,
// or not at all, never bringing the reader down.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "managed/engine/imgui/GUISkin.h"
#include "managed/engine/math/RectOffset.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/imgui/IMGUIModule.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/Joined.h"
#include "tests/support/ReportCapture.h"

namespace
{
using TavroEngine::GUISkin;
using TavroEngine::GUIStyle;

class SkinAssetTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Styles are stored and read through the GUI's module, as the player
        // has it.
        m_OwnModule = dynamic_cast<IMGUIModule*>(&GetIMGUIModule()) == nullptr;
        if (m_OwnModule)
            CreateIMGUIModule();
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        if (m_OwnModule)
            DestroyIMGUIModule();
    }
    bool m_OwnModule = false;
    std::vector<uint8_t> BuildSkin()
    {
        const std::string path = m_Folder / "built.assets";
        const std::string log = m_Folder / "builder.log";
        const std::string command =
            Joined({TAVRO_DATA_BUILDER_TOOL, " -skin '", path, "' > '", log, "' 2>&1"});
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // The skin of the file stored under name, or null when none loaded.
    GUISkin* LoadSkin(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Folder / name;
        GetPersistentManager().SetPathRemap(name.c_str(), path.c_str());
        FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        if (out == nullptr)
            return nullptr;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        LoadProgress progress;
        dynamic_array<int32_t> ids(kMemTempAlloc);
        GetPersistentManager().LoadFileCompletelyThreaded(name.c_str(), nullptr, &ids, -1,
                                                          kLoadFilePreallocateAndNonPersistent, progress);
        GetPersistentManager().IntegrateAllThreadedObjects();
        for (int32_t id : ids)
            if (auto* asset = dynamic_object_cast<PravikBehaviour>(FindLiveObjectByInstanceID(id)))
                if (auto* skin = pravik::As<GUISkin>(reinterpret_cast<pravik::Object*>(asset->GetInstance())))
                    return skin;
        return nullptr;
    }
};

// What any skin must do once loaded: index and answer every standard style.
void ExpectUsable(GUISkin* skin, const std::string& what)
{
    skin->Apply();
    for (int32_t i = 0; i < GUISkin::kStandardStyleCount; ++i)
    {
        GUIStyle* style = skin->FindStyle(System::String::New(GUISkin::StandardStyleKey(i)));
        ASSERT_NE(style, nullptr) << what << " style " << GUISkin::StandardStyleKey(i);
        style->get_fontSize();
        style->get_padding()->get_left();
        style->get_normal();
    }
    EXPECT_NE(skin->GetStyle(System::String::New("no such style")), nullptr) << what;
    EXPECT_NE(skin->get_settings(), nullptr) << what;
}

TEST_F(SkinAssetTest, AWrittenSkinLoadsItsStylesAndSettings)
{
    const std::vector<uint8_t> bytes = BuildSkin();
    ASSERT_FALSE(bytes.empty());
    ReportCapture log;
    GUISkin* skin = LoadSkin("skin.assets", bytes);
    ASSERT_NE(skin, nullptr);
    ExpectUsable(skin, "intact");
    GUIStyle* button = skin->FindStyle(System::String::New("Button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->get_fontSize(), 14);
    EXPECT_EQ(button->get_padding()->get_left(), 6);
    EXPECT_EQ(button->get_margin()->get_top(), 3);
    GUIStyle* title = skin->FindStyle(System::String::New("TITLE"));
    ASSERT_NE(title, nullptr) << "the custom style";
    EXPECT_EQ(title->get_fontSize(), 20);
    EXPECT_EQ(skin->get_settings()->cursorFlashSpeed, 0.5f);
    EXPECT_TRUE(skin->get_settings()->get_wordSelectOnDoubleClick());
    // A standard style the asset left out is made by the skin.
    EXPECT_NE(skin->FindStyle(System::String::New("toggle")), nullptr);
}

TEST_F(SkinAssetTest, DamagedCopiesLoadToAUsableSkinOrToNone)
{
    const std::vector<uint8_t> bytes = BuildSkin();
    ASSERT_FALSE(bytes.empty());
    ReportCapture log;
    std::mt19937 random(1027);
    int loaded = 0;
    int refused = 0;
    for (int round = 0; round < 96; ++round)
    {
        std::vector<uint8_t> damaged = bytes;
        if (round % 4 == 0)
            damaged.resize(damaged.size() * size_t(round + 1) / 100);
        else
            for (int flip = 0; flip < 1 + round % 3; ++flip)
            {
                // Most flips land in the skin's own data, at the file's end.
                const size_t at = round % 2 == 0 ? random() % damaged.size()
                                                 : damaged.size() - 1 - random() % (damaged.size() / 8);
                damaged[at] ^= uint8_t(1u << (random() % 8));
            }
        const std::string name = "damaged" + std::to_string(round);
        if (GUISkin* skin = LoadSkin(name, damaged))
        {
            ++loaded;
            ExpectUsable(skin, name);
        }
        else
            ++refused;
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GT(log.Count(), 0u) << "a refused file says why";
}
} // namespace
