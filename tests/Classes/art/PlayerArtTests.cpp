// The stage's art in the booted game (one launch: the program holds a single
// test): stage 1 on the 480 x 270 screen, every trap kind of the game's data
// built on an open floor cell and on a wall cell inside the crypt, through
// the flow manager as a card's tap builds it. Each built cell's picture
// differs from the same cell's bare frame before: no trap is hidden under the
// walls' layer or drawn with nothing. Then the stage is left through the
// curtain: while its doors are shut over the next scene they hide all of it.
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TrapInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/player/UserDataManager.h"
#include "game/screens/SceneTransition.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Camera.h"
#include "platform-ios/ShellClock.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitScreen.h"
#include "runtime/player/Screenshot.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
constexpr uint64_t kLoadFrame = 3;
constexpr uint64_t kBareFrame = 100; // the stage has panned into view
constexpr uint64_t kBuildFrame = 102;
constexpr uint64_t kBuiltFrame = 110;
constexpr uint64_t kCurtainFrame = 112;
// The doors slide shut over 1 s, spring back and in over 0.6 s, the next
// scene loads, and they stay shut for 0.25 s, 0.2 s and the hooks' 0.36 s:
// 2.2 s after the start they cover the new scene.
constexpr uint64_t kShutFrame = kCurtainFrame + 132;
constexpr uint64_t kLastFrame = kShutFrame + 2;
constexpr int32_t kScreenWidth = 480, kScreenHeight = 270;

struct Frame
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;

    static Frame Read(const std::string& path)
    {
        Frame frame;
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return frame;
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            return frame;
        frame.width = image.width;
        frame.height = image.height;
        frame.rgb = std::move(pixels);
        return frame;
    }
};

struct BuiltCell
{
    int32_t kind, row, col;
    bool wall;
    // The cell's centre on the screen, from the top-left corner.
    int32_t x = 0, y = 0;
    bool built = false;
};

// The share of the box around the cell's centre (by default a cell's inner
// 20 x 20 points, clear of its neighbours' edges) whose colour moved between
// the frames.
double ChangedShare(const Frame& before, const Frame& after, const BuiltCell& cell, int32_t halfWidth = 10,
                    int32_t halfHeight = 10)
{
    int32_t changed = 0, total = 0;
    for (int32_t y = cell.y - halfHeight; y < cell.y + halfHeight; ++y)
        for (int32_t x = cell.x - halfWidth; x < cell.x + halfWidth; ++x)
        {
            if (x < 0 || y < 0 || x >= int32_t(before.width) || y >= int32_t(before.height))
                continue;
            const size_t at = (size_t(y) * before.width + size_t(x)) * 3;
            int32_t difference = 0;
            for (size_t c = 0; c < 3; ++c)
                difference += std::abs(int32_t(before.rgb[at + c]) - int32_t(after.rgb[at + c]));
            changed += difference > 24 ? 1 : 0;
            ++total;
        }
    return total == 0 ? 0.0 : double(changed) / double(total);
}
} // namespace

TEST(PlayerArt, EveryTrapKindShowsOnFloorAndWallAndTheShutCurtainHidesTheScene)
{
    TemporaryFolder folder;
    ASSERT_EQ(std::system(
                  (std::string(TAVRO_DATA_BUILDER_PATH) + " " + (folder / "Data") + " > /dev/null").c_str()),
              0);
    setenv("HOME", folder.Path().c_str(), 1);
    UIKitSetMainScreen(kScreenWidth, kScreenHeight, UIKitMainScreen()->scale);
    const std::string bare = folder / "bare.png", built = folder / "built.png", shut = folder / "shut.png";

    ManualShellClock clock;
    SetTimeManagerClock(&RunLoopClockTime());
    PrepareShellLaunch("player_art_tests", folder);
    ReportCapture log;
    TavroAppController controller;
    LoadSceneOperation* load = nullptr;
    std::vector<BuiltCell> cells;
    size_t kinds = 0;
    controller.SetFrameStartObserver(
        [&](uint64_t frame)
        {
            using namespace game;
            if (frame == kLoadFrame)
            {
                DataRepository::get_Instance();
                UserDataManager::get_Instance()->progress->TutorialStep = 17;
                UserDataManager::set_CurrentStage(
                    DataRepository::GetStageInfo(System::String::New("crypt-1")));
                load = RequestSceneLoad("Stage", -1, kLoadSceneSingle, true);
            }
            FieldManager* field = FieldManager::Instance;
            GameFlowManager* flow = GameFlowManager::Instance;
            if (frame == kBareFrame)
                RequestScreenshotAtPath(bare.c_str(), 0);
            if (frame == kBuildFrame && field != nullptr && flow != nullptr)
            {
                // The kinds of the data, each on the next free floor cell and
                // the next wall cell inside the border, row by row.
                std::vector<Tile*> floors, walls;
                for (int32_t row = 1; row + 1 < field->get_Rows(); ++row)
                    for (int32_t col = 1; col + 1 < field->get_Columns(); ++col)
                        if (Tile* tile = field->GetTile(row, col))
                        {
                            if (tile->type == Tile::kFloor && tile->walkable)
                                floors.push_back(tile);
                            else if (tile->type == Tile::kWall)
                                walls.push_back(tile);
                        }
                // Every other cell, so that no picture spills into the next.
                // The board has fewer such cells than twice the kinds: the
                // floor takes the kinds in order and the walls from the last,
                // so that every kind is built at least once and most twice.
                std::vector<int32_t> order;
                for (auto entry : *DataRepository::Instance->traps)
                    order.push_back(int32_t(entry.get_Key()));
                kinds = order.size();
                for (bool onWall : {false, true})
                {
                    std::vector<Tile*>& from = onWall ? walls : floors;
                    for (size_t i = 0; i < order.size() && 2 * i < from.size(); ++i)
                    {
                        Tile* tile = from[2 * i];
                        const int32_t kind = onWall ? order[order.size() - 1 - i] : order[i];
                        cells.push_back({kind, tile->row, tile->col, onWall});
                    }
                }
                flow->SetGold(1000000);
                TavroEngine::Camera* view = TavroEngine::Camera::get_main();
                const TavroEngine::Vector3 eye = view->get_transform()->get_position();
                const float perUnit = float(kScreenHeight) / (2.0f * view->get_orthographicSize());
                for (BuiltCell& cell : cells)
                {
                    Tile* tile = field->GetTile(cell.row, cell.col);
                    cell.built = flow->BuildTrap(cell.row, cell.col, cell.kind, 0) != nullptr;
                    cell.x = int32_t(float(kScreenWidth) * 0.5f + (tile->get_X() - eye.x) * perUnit);
                    cell.y = int32_t(float(kScreenHeight) * 0.5f - (tile->get_Y() - eye.y) * perUnit);
                }
            }
            if (frame == kBuiltFrame)
                RequestScreenshotAtPath(built.c_str(), 0);
            if (frame == kCurtainFrame)
                SceneTransition::GoToScene(System::String::New("Stage"));
            if (frame == kShutFrame)
                RequestScreenshotAtPath(shut.c_str(), 0);
        });
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, kLastFrame, log));
    ASSERT_NE(load, nullptr);
    load->Release();
    EndLaunchedApplication(controller);
    SetTimeManagerClock(nullptr);

    // Every kind of the sample's data, on the floor or a wall or both.
    ASSERT_GE(kinds, 7u) << log.Console();
    std::set<int32_t> shown;
    for (const BuiltCell& cell : cells)
        shown.insert(cell.kind);
    ASSERT_EQ(shown.size(), kinds) << log.Console();
    const Frame before = Frame::Read(bare), after = Frame::Read(built);
    ASSERT_EQ(before.width, uint32_t(kScreenWidth)) << log.Console();
    ASSERT_EQ(after.width, before.width);
    for (const BuiltCell& cell : cells)
    {
        SCOPED_TRACE("kind " + std::to_string(cell.kind) + (cell.wall ? " on a wall" : " on the floor") +
                     " at row " + std::to_string(cell.row) + ", column " + std::to_string(cell.col));
        EXPECT_TRUE(cell.built);
        EXPECT_GE(ChangedShare(before, after, cell), 0.25);
    }

    // The shut doors over the stage loaded again: hardly a pixel of the
    // stage's frame shows through anywhere on the screen.
    const Frame covered = Frame::Read(shut);
    ASSERT_EQ(covered.width, before.width) << log.Console();
    BuiltCell screen{0, 0, 0, false};
    screen.x = kScreenWidth / 2;
    screen.y = kScreenHeight / 2;
    EXPECT_GE(ChangedShare(before, covered, screen, kScreenWidth / 2, kScreenHeight / 2), 0.95);
}
