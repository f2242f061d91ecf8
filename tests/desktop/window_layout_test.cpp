// The in-level screen fits windows of any shape: on narrow, wide and odd windows the level row and
// the corner buttons stay apart and on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_session.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/data/user_data.h"

namespace fs = std::filesystem;

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: with a.xMax()
// at 100 and b.x at 100, b.x < a.xMax() is false.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

TEST(WindowLayout, TheLevelRowAndTheCornerButtonsStayApartOnAnyWindow) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{400, 1000}, Size{1200, 700}, Size{540, 960}, Size{300, 1300}, Size{1920, 480}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    // The process id keeps test runs going on at the same time out of each other's directory. The
    // directory is emptied for each size, so no size starts from data an earlier session saved.
    const fs::path dir = fs::temp_directory_path() / ("tidefire-layout-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories((dir / UserData::kPath).parent_path());
    // The unnamed stream is closed at the end of this statement, so the user data is on disk
    // before the session below is built.
    std::ofstream(dir / UserData::kPath) << R"({"canSkipGdprCheck":true,"level":3,"test0":"Ketch83Default"})";
    {
      app::GameSessionOptions o;
      o.dataDir = dir.string();
      o.seed = 5;
      o.remoteValues = (dir / "none.json").string();
      o.windowWidth = size.width;
      o.windowHeight = size.height;
      // The session lives in an inner block so that it is destroyed before its data directory is
      // removed.
      app::GameSession session(o);
      session.Start();
      for (int i = 0; i < 30; ++i) session.RunFrame();
      ASSERT_EQ(session.host().screenWidth(), size.width);
      const engine::Rect screen{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
      // Counts the layouts that were really measured. A hidden layout is skipped by the continue
      // below, so without this count the test could pass having checked nothing.
      int checked = 0;
      // Both layouts: the slim one (shown by the default experiment switches) and the regular one.
      for (auto [row, retry, vibration] : {std::tuple{"Slim/LevelProgress2", "Slim/RetryButton2", "Slim/VibrationButton2"},
                                            std::tuple{"Regular/LevelProgress", "Regular/RetryButton", "Regular/VibrationButton"}}) {
        engine::GameObject* screenRoot = session.engine().scene().Find("GameScreen");
        ASSERT_NE(screenRoot, nullptr);
        // A missing path is reported with EXPECT and gives an empty rectangle, because ASSERT
        // returns without a value and cannot be used in a lambda that returns one.
        auto rectOf = [&](const std::string& path) {
          engine::Transform* t = screenRoot->transform()->Find(path);
          EXPECT_NE(t, nullptr) << path;
          return t ? t->gameObject()->GetComponent<engine::RectTransform>()->worldRect() : engine::Rect{};
        };
        if (!screenRoot->transform()->Find(row)->gameObject()->activeInHierarchy()) continue;
        const engine::Rect backdrop = rectOf(std::string(row) + "/Backdrop");
        const engine::Rect text = rectOf(std::string(row) + "/LevelText");
        for (const engine::Rect& button : {rectOf(retry), rectOf(vibration)}) {
          EXPECT_FALSE(Overlap(backdrop, button)) << row;
          EXPECT_FALSE(Overlap(text, button)) << row;
          EXPECT_GE(button.x, screen.x);
          EXPECT_LE(button.xMax(), screen.xMax());
          EXPECT_LE(button.yMax(), screen.yMax());
        }
        EXPECT_GE(backdrop.x, 0.0f);
        EXPECT_LE(backdrop.xMax(), screen.xMax());
        ++checked;
      }
      EXPECT_EQ(checked, 1);  // one layout is shown
    }
    fs::remove_all(dir);
  }
}

}  // namespace
