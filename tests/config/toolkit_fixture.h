// A console, a scripted keyboard and a fake clock for the utility's screen tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/toolkit.h"
#include "door/clock.h"

namespace lnr {

class FakeClock final : public Clock {
 public:
  DateTime Now() override { return {}; }
  int64_t MonotonicMs() override { return ms; }
  void SleepMs(int64_t d) override {
    ms += d;
    sleeps += 1;
  }
  int64_t ms = 0;
  int sleeps = 0;
};

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDoorClock(&clock);
    AttachToolkit(con, keys);
  }
  void TearDown() override { SetDoorClock(nullptr); }

  // Queues keys: plain characters, and extended keys as 128 + scan code.
  void Type(const std::string& text) {
    for (unsigned char c : text) keys.keys.push_back(c);
  }
  void Press(int key) {
    if (key >= 128) {
      keys.keys.push_back(0);
      keys.keys.push_back(key - 128);
    } else {
      keys.keys.push_back(key);
    }
  }
  std::string Row(int row) const { return con.screen.RowText(row); }
  // The text of columns x1..x2 of a row.
  std::string Span(int row, int x1, int x2) const {
    return Row(row).substr(static_cast<size_t>(x1 - 1), static_cast<size_t>(x2 - x1 + 1));
  }
  // The text on the screen from (col,row), as long as the expected text.
  std::string TextAt(int col, int row, const std::string& expected) const {
    return Row(row).substr(static_cast<size_t>(col - 1), expected.size());
  }
  uint8_t Attr(int col, int row) const { return con.screen.At(row, col).attr; }
  uint8_t Glyph(int col, int row) const { return con.screen.At(row, col).glyph; }

  Console con;
  QueueKeyboard keys;
  FakeClock clock;
};

// A scratch directory as the current directory, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    dir_ = std::filesystem::temp_directory_path() / ("lnrcfg_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::string Path() const { return dir_.string(); }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::filesystem::path dir_, old_;
};

}  // namespace lnr
