/*
 * Lets the sysop choose a file from a framed list. The current directory is read once per call
 * into sorted entries, and the key loop then moves only an index through them, so files that
 * appear later are not shown. Enter joins the directory and the chosen name into a path. Each pass
 * of the loop opens the panel, draws it, waits for a key and closes it again, because switching
 * between names and details changes the panel's width.
 */
#include "lnrcfg/file_picker.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "door/local/name_pattern.h"
#include "door/platform/directory.h"
#include "door/platform/files.h"
#include "door/platform/time.h"
#include "lnrcfg/node_files.h"
#include "lnrcfg/toolkit.h"

namespace lnr {

bool NameMatches(const std::string& pattern, const std::string& name) { return MatchesNamePattern(pattern, name); }

bool ListMatchingFiles(const std::string& dir, const std::string& pattern, std::vector<PickEntry>& out) {
  out.clear();
  DirectoryListing d(dir);
  if (!d.Opened()) return false;
  int listError = 0;
  std::string name;
  while (d.Next(name, listError)) {
    if (!NameMatches(pattern, name)) continue;
    FileInfo st;
    std::string path = PathInDirectory(dir, name);
    // Subdirectories and special files are left out, and so is an entry whose status cannot be
    // read, for instance one deleted since it was listed; neither fails the whole list.
    if (StatPath(path, st) != 0 || st.kind != FileKind::Regular) continue;
    PickEntry p;
    p.Name = name;
    p.size = st.size;
    p.modified = st.modified;
    p.readOnly = !CanWrite(path);
    p.hidden = !name.empty() && name[0] == '.';
    out.push_back(p);
  }
  if (listError) {  // a listing cut short is no list: the picker says the directory failed
    out.clear();
    return false;
  }
  std::sort(out.begin(), out.end(),
            [](const PickEntry& a, const PickEntry& b) { return ::strcasecmp(a.Name.c_str(), b.Name.c_str()) < 0; });
  return true;
}

std::string DetailRow(const PickEntry& e, int nameWidth) {
  struct tm tm {};
  LocalTime(e.modified, tm);
  char buf[160];
  // Twelve-hour clock: hour 0 shows as 12 with "a", hour 12 as 12 with "p", hour 13 as 1 with "p".
  int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  // nameWidth is passed twice, as the least width and as the cut, so the later columns line up.
  // They take 34 characters, which makes a row 46 long at width 12, unless a size has more than
  // nine digits.
  std::snprintf(buf, sizeof buf, "%-*.*s %9lld  %02d-%02d-%02d  %2d:%02d%c  %c%c-a", nameWidth, nameWidth,
                e.Name.c_str(), static_cast<long long>(e.size), tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100, hour,
                tm.tm_min, tm.tm_hour < 12 ? 'a' : 'p', e.readOnly ? 'r' : '-', e.hidden ? 'h' : '-');
  return buf;
}

namespace {

constexpr int kFrameFg = 15, kFrameBg = 1;
constexpr int kNameWidth = 12;

}  // namespace

PickFileResult PickFile(const std::string& pattern, const PickFileSettings& settings) {
  PickFileResult result;
  std::string dir = CurrentDirectory();
  std::vector<PickEntry> entries;
  if (!ListMatchingFiles(dir, pattern, entries)) {
    result.code = kPickNoDir;
    return result;
  }
  if (entries.empty()) {
    OpenPanel(20, 11, 60, 13, 15, 4, kPanelSingle);
    PutCentred(12, 15, 4, "No files found.... press any key");
    WaitKey();
    ClosePanel();
    result.code = kPickNoMatch;
    return result;
  }

  bool detail = settings.detailView;
  int nameWidth = kNameWidth;
  for (const PickEntry& e : entries) nameWidth = std::max(nameWidth, static_cast<int>(e.Name.size()));
  nameWidth = std::min(nameWidth, 40);
  int n = static_cast<int>(entries.size());
  int rows = std::max(settings.rows, 1);
  int current = 0, top = 0;
  Console& con = ToolkitConsole();
  bool saveVisible = con.screen.cursorVisible;
  HideCursor();
  for (;;) {
    // The first entry's row sets the width for the whole panel; the resize below pads or cuts the
    // other rows to it.
    int width = detail ? static_cast<int>(DetailRow(entries[0], nameWidth).size()) : nameWidth;
    int x1 = settings.col, y1 = settings.row, x2 = x1 + width + 3, y2 = y1 + rows + 1;
    OpenPanel(x1, y1, x2, y2, kFrameFg, kFrameBg, kPanelSingle);

    // Scrolls only as far as needed to keep the current entry in view: with 10 rows and top 0,
    // moving to entry 10 makes top 1.
    if (current < top) top = current;
    if (current >= top + rows) top = current - rows + 1;
    for (int i = 0; i < rows; ++i) {
      int idx = top + i;
      std::string text;
      if (idx < n)
        text = detail ? DetailRow(entries[static_cast<size_t>(idx)], nameWidth)
                      : entries[static_cast<size_t>(idx)].Name;
      text.resize(static_cast<size_t>(width), ' ');
      bool cur = idx == current;
      PutAt(x1 + 2, y1 + 1 + i, cur ? 0 : 15, cur ? 7 : kFrameBg, text);
    }
    int k = WaitKey();
    ClosePanel();
    if (k == kKeyEnter) {
      result.code = kPickChosen;
      result.path = PathInDirectory(dir, entries[static_cast<size_t>(current)].Name);
      break;
    }
    // When Esc is not allowed it falls through to the switch, which ignores it, and the list is
    // drawn again.
    if (k == kKeyEsc && settings.escAllowed) {
      result.code = kPickEscaped;
      break;
    }
    switch (k) {
      case ' ': detail = !detail; break;
      case kKeyUp: current = std::max(current - 1, 0); break;
      case kKeyDown: current = std::min(current + 1, n - 1); break;
      case kKeyPgUp: current = std::max(current - rows, 0); break;
      case kKeyPgDn: current = std::min(current + rows, n - 1); break;
      case kKeyHome:
      case kKeyCtrlHome: current = 0; break;
      case kKeyEnd:
      case kKeyCtrlEnd: current = n - 1; break;
      default: break;
    }
  }
  con.screen.cursorVisible = saveVisible;
  return result;
}

}  // namespace lnr
