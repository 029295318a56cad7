// Whole-screen goldens: the 25 rows of a screen as text and its attributes, kept in a file
// beside the test (tests/<layer>/golden/<name>.txt) so that a reader sees the screen itself,
// and any cell that changes fails the test with its row and column.
//
// The file has three grids of 25 rows, each row between bars:
//   text   the glyphs, CP437 shown as UTF-8 (a NUL cell as U+2400)
//   back   the attribute's high hex digit: background, plus 8 when blinking
//   fore   the attribute's low hex digit: the foreground colour
// LNR_UPDATE_GOLDENS=1 writes the files from today's screens instead of comparing; look at
// every rewritten file before committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/local/cp437.h"
#include "door/local/screen.h"

namespace lnr::test {

namespace golden_detail {

inline std::string Glyph(uint8_t byte) {
  std::string out;
  AppendUtf8(out, byte == 0 ? char32_t{0x2400} : Cp437ToUnicode(byte));
  return out;
}

inline std::string RowLabel(int row) { return (row < 10 ? "0" : "") + std::to_string(row); }

// One grid row's cells, each cell's text (one UTF-8 glyph or one hex digit).
inline std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < row.size(); ++i) {
    if ((static_cast<unsigned char>(row[i]) & 0xC0) == 0x80 && !cells.empty())
      cells.back().push_back(row[i]);
    else
      cells.emplace_back(1, row[i]);
  }
  return cells;
}

struct Grids {
  std::vector<std::string> text, back, fore;  // rows without their label and bars
};

inline Grids FromScreen(const Screen& screen) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Grids g;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string text, back, fore;
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& cell = screen.At(r, c);
      text += Glyph(cell.glyph);
      back.push_back(kHex[cell.attr >> 4]);
      fore.push_back(kHex[cell.attr & 15]);
    }
    g.text.push_back(text);
    g.back.push_back(back);
    g.fore.push_back(fore);
  }
  return g;
}

inline std::string Format(const Grids& g) {
  std::string out;
  auto grid = [&out](const char* name, const std::vector<std::string>& rows) {
    out += std::string(name) + "\n";
    for (size_t r = 0; r < rows.size(); ++r) out += RowLabel(static_cast<int>(r) + 1) + "|" + rows[r] + "|\n";
  };
  grid("text", g.text);
  grid("back", g.back);
  grid("fore", g.fore);
  return out;
}

// Reads the three grids; false when the file is not in the format above.
inline bool Parse(const std::string& bytes, Grids& g) {
  std::istringstream in(bytes);
  std::string line;
  std::vector<std::string>* rows = nullptr;
  while (std::getline(in, line)) {
    if (line == "text")
      rows = &g.text;
    else if (line == "back")
      rows = &g.back;
    else if (line == "fore")
      rows = &g.fore;
    else if (rows && line.size() >= 4 && line[2] == '|' && line.back() == '|')
      rows->push_back(line.substr(3, line.size() - 4));
    else if (!line.empty())
      return false;
  }
  return g.text.size() == kScreenRows && g.back.size() == kScreenRows && g.fore.size() == kScreenRows;
}

inline std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(LNR_SOURCE_DIR) / "tests" / name;
}

}  // namespace golden_detail

// Compares a screen with the golden file `name` (a path under tests/, "players/golden/x.txt"):
// every differing cell is listed with its row, column, and the wanted and shown glyph and
// attribute.
inline ::testing::AssertionResult MatchesGolden(const Screen& screen, const std::string& name) {
  using namespace golden_detail;
  Grids got = FromScreen(screen);
  std::filesystem::path path = GoldenPath(name);
  const char* update = std::getenv("LNR_UPDATE_GOLDENS");
  if (update && *update && std::string(update) != "0") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Format(got);
    std::cout << "golden written: " << path.string() << "\n";
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no golden " << path.string() << " (LNR_UPDATE_GOLDENS=1 writes it)";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Grids want;
  if (!Parse(bytes.str(), want))
    return ::testing::AssertionFailure() << "golden " << path.string() << " is not three grids of 25 rows";

  std::ostringstream diff;
  int differing = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    std::vector<std::string> wt = Cells(want.text[r]), gt = Cells(got.text[r]);
    std::vector<std::string> wb = Cells(want.back[r]), gb = Cells(got.back[r]);
    std::vector<std::string> wf = Cells(want.fore[r]), gf = Cells(got.fore[r]);
    for (size_t c = 0; c < static_cast<size_t>(kScreenCols); ++c) {
      auto at = [c](const std::vector<std::string>& v) { return c < v.size() ? v[c] : std::string("?"); };
      if (at(wt) == at(gt) && at(wb) == at(gb) && at(wf) == at(gf)) continue;
      if (++differing <= 40)
        diff << "  row " << r + 1 << ", column " << c + 1 << ": want '" << at(wt) << "' attr " << at(wb) << at(wf)
             << ", got '" << at(gt) << "' attr " << at(gb) << at(gf) << "\n";
    }
    if (wt.size() != static_cast<size_t>(kScreenCols) || wb.size() != static_cast<size_t>(kScreenCols) ||
        wf.size() != static_cast<size_t>(kScreenCols))
      diff << "  row " << r + 1 << " of the golden is not 80 cells wide\n";
  }
  std::string found = diff.str();
  if (found.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "screen differs from " << name << " in " << differing << " cells";
  if (differing > 40) failure << " (the first 40 shown)";
  failure << ":\n" << found << "the screen now:\n";
  for (int r = 0; r < kScreenRows; ++r) failure << RowLabel(r + 1) << "|" << got.text[r] << "|\n";
  return failure;
}

}  // namespace lnr::test
