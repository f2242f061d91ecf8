// The keyboard console on desktop text input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/input_state.h"
#include "game/support/keyboard_ui.h"

namespace {

class KeyboardUiTest : public ::testing::Test {
 protected:
  KeyboardUiTest() : input(engine::InputState::Install(engine)) {
    ui = engine.scene().CreateGameObject("Console")->AddComponent<Tessel::KeyboardUI>();
    ui->OnInputDone = [this](const std::string& s) { taken.push_back(s); };
  }
  void Type(const std::string& text) {
    input.InjectText(text);
    engine.Frame(1.0f / 60);
  }
  void Key(const char* name) {
    input.InjectKey(name, true);
    engine.Frame(1.0f / 60);
    input.InjectKey(name, false);
    engine.Frame(1.0f / 60);
  }
  engine::Engine engine;
  engine::InputState& input;
  Tessel::KeyboardUI* ui = nullptr;
  std::vector<std::string> taken;
};

TEST_F(KeyboardUiTest, ALineEndedByReturnIsTrimmedAndHandedOver) {
  ui->Open();
  ASSERT_NE(ui->keyboard(), nullptr);
  Type("  he");
  Type("llo ");
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(ui->keyboard()->text, "  hello ");
  Key("return");
  EXPECT_EQ(taken, std::vector<std::string>{"hello"});
  EXPECT_EQ(ui->keyboard()->text, "");
  // An empty line hands over nothing.
  Type("   ");
  Key("return");
  EXPECT_EQ(taken.size(), 1u);
}

TEST_F(KeyboardUiTest, BackspaceRemovesWholeCharacters) {
  ui->Open();
  Type("ab日本");
  Key("backspace");
  EXPECT_EQ(ui->keyboard()->text, "ab日");
  Key("return");
  EXPECT_EQ(taken, std::vector<std::string>{"ab日"});
}

TEST_F(KeyboardUiTest, OutputFillsTheFieldOrOpensTheKeyboard) {
  engine::LogCapture log;
  ui->Output("ready");
  EXPECT_TRUE(log.Contains("ready"));
  ASSERT_NE(ui->keyboard(), nullptr);
  EXPECT_EQ(ui->keyboard()->text, "ready");
  engine.Frame(1.0f / 60);
  EXPECT_TRUE(taken.empty()) << "the shown message itself is not input";
  ui->Output("score 10");
  EXPECT_EQ(ui->keyboard()->text, "score 10");
}

TEST_F(KeyboardUiTest, EscapeCancelsAndCloses) {
  ui->Open();
  Type("abc");
  Key("escape");
  EXPECT_EQ(ui->keyboard(), nullptr);
  EXPECT_TRUE(taken.empty());
  // Typing after closing goes nowhere; opening again starts empty.
  Type("zzz");
  ui->Open();
  EXPECT_EQ(ui->keyboard()->text, "");
}

}  // namespace
