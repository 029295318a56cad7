/*
 * Runs the door's output through a small state machine, one byte at a time: plain bytes go to the
 * console, while an escape sequence is collected in the state until its final letter arrives and
 * is then executed. Colour sequences take two passes, one step for each parameter and then a
 * closing pass that settles what the parameters left open. The parser state, bold, blink and the
 * current ANSI colour live in AnsiState between calls, so each console needs a state of its own.
 */
#include "door/local/ansi_screen.h"

#include <array>

#include "door/local/dos_colour.h"
#include "door/local/version.h"

namespace lnr {

namespace {

// The letters that end a sequence. Any other byte is collected, so a sequence with an unlisted
// final runs on until one of these, a CR or a new ESC.
constexpr std::string_view kFinals = "ABCDHJKfkmsu";
constexpr int kMaxParams = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parameters between "[" and the final character.  Each field separated by ";" is read
// as one digit, or two when a second follows; a field without a leading digit is missing (-1).
struct Params {
  std::array<int, kMaxParams> value{};
  int count = 0;
};

Params ReadParams(std::string_view body) {
  Params p;
  size_t i = 0;
  while (p.count < kMaxParams) {
    int v = -1;
    if (i < body.size() && IsDigit(body[i])) {
      v = body[i] - '0';
      // Digits after the second are skipped with the rest of the field: "123;5" reads as 12 and 5.
      if (i + 1 < body.size() && IsDigit(body[i + 1])) v = v * 10 + (body[i + 1] - '0');
    }
    p.value[static_cast<size_t>(p.count++)] = v;
    size_t semi = body.find(';', i);
    if (semi == std::string_view::npos) break;
    i = semi + 1;
  }
  // An empty body has no parameters at all, while ";" has two missing ones.
  if (p.count == 1 && p.value[0] < 0 && body.empty()) p.count = 0;
  return p;
}

int ParamOr(const Params& p, int index, int fallback) {
  if (index >= p.count || p.value[static_cast<size_t>(index)] < 0) return fallback;
  return p.value[static_cast<size_t>(index)];
}

// A DOS foreground number 0-15, or above 15 for blinking.
void SetFore(Console& con, int dos) {
  // Replaces the colour and blink bits and keeps the background in bits 4-6. Callers add 32 for
  // blink: bright red 12 becomes 44, whose low four bits are still 12 and which is above 15.
  con.attr = static_cast<uint8_t>((con.attr & 0x70) | (dos & 15) | (dos > 15 ? 0x80 : 0));
}
void SetBack(Console& con, int dos) { con.attr = static_cast<uint8_t>((con.attr & 0x8F) | ((dos & 7) << 4)); }

int Bright(const AnsiState& st) { return DosOfAnsi(st.ColourIndex) + 8; }
int Normal(const AnsiState& st) { return DosOfAnsi(st.ColourIndex); }

// A colour is applied with the bold and blink known at that moment, so in "1;31" the 1 already
// brightens the red. The flags record what was touched, for EndOfSgr.
void SgrStep(AnsiState& st, Console& con, int p) {
  if (p == 0) {
    st.Bold = false;
    st.Blink = false;
    st.ResetSeen = true;
    st.AnySet = true;
  } else if (p == 1) {
    st.Bold = true;
  } else if (p == 2) {
    // Reached by ESC[2J, since J shares this path with m. AnySet keeps EndOfSgr from brightening
    // the text after a mere clear.
    ConsoleClearScreen(con);
    st.AnySet = true;
  } else if (p == 5) {
    st.Blink = true;
    st.AnySet = true;
  } else if (p >= 30 && p <= 37) {
    st.ColourIndex = p - 30;
    SetFore(con, (st.Bold ? Bright(st) : Normal(st)) + (st.Blink ? 32 : 0));
    st.ForeSet = true;
    st.AnySet = true;
  } else if (p >= 40 && p <= 47) {
    SetBack(con, DosOfAnsi(p - 40));
    st.BackSet = true;
    st.AnySet = true;
  }
}

// Fills in what a reset left unnamed: "0" alone gives 7 on 0, "0;44" keeps the new background and
// takes foreground 7, "0;31" keeps the new foreground and takes background 0.
void EndOfSgr(AnsiState& st, Console& con) {
  if (st.ResetSeen) {
    if (!st.ForeSet && !st.BackSet) {
      SetFore(con, 7);
      SetBack(con, 0);
      st.ColourIndex = 7;
    } else if (st.BackSet && !st.ForeSet) {
      SetFore(con, 7);
      st.ColourIndex = 7;
    }
    if (!st.ForeSet) {
      if (st.Bold && st.Blink)
        SetFore(con, Bright(st) + 32);
      else if (st.Bold)
        SetFore(con, Bright(st));
      else if (st.Blink)
        SetFore(con, Normal(st) + 32);
    } else if (!st.BackSet) {
      SetBack(con, 0);
    }
  }
  // Code 1 does not set AnySet, so a lone ESC[1m brightens the current colour here.
  if (!st.AnySet) SetFore(con, Bright(st));
  if (!st.ForeSet) {
    if (st.Bold)
      SetFore(con, Bright(st) + (st.Blink ? 32 : 0));
    else if (st.Blink)
      SetFore(con, Normal(st) + 32);
  }
  // These four describe one sequence only and must start clear for the next; Bold, Blink and
  // ColourIndex carry over.
  st.ResetSeen = st.AnySet = st.ForeSet = st.BackSet = false;
}

void Execute(AnsiState& st, Console& con) {
  const std::string& seq = st.SequenceText;
  char final = seq.back();
  std::string_view body(seq);
  // Needs at least "[" and a final, or the length would wrap below zero; WriteChar checks this
  // before calling.
  body = body.substr(1, body.size() - 2);  // between "[" and the final
  Params p = ReadParams(body);
  Screen& s = con.screen;
  switch (final) {
    case 'A': {
      int n = ParamOr(p, 0, 1);
      // A move past the edge is ignored, not shortened: from row 3, ESC[5A leaves the cursor on
      // row 3.
      if (s.cursorRow - n >= 1) ConsoleGotoXY(con, s.cursorCol, s.cursorRow - n);
      break;
    }
    case 'B': {
      int n = ParamOr(p, 0, 1);
      if (s.cursorRow + n <= kScreenRows) ConsoleGotoXY(con, s.cursorCol, s.cursorRow + n);
      break;
    }
    case 'C': {
      int n = ParamOr(p, 0, 1);
      if (s.cursorCol + n <= kScreenCols) ConsoleGotoXY(con, s.cursorCol + n, s.cursorRow);
      break;
    }
    case 'D': {
      int n = ParamOr(p, 0, 1);
      if (s.cursorCol - n >= 1) ConsoleGotoXY(con, s.cursorCol - n, s.cursorRow);
      break;
    }
    case 'H':
    // The sequence gives the row first, the console call the column: "10;5H" goes to column 5, row
    // 10.
    case 'f': ConsoleGotoXY(con, ParamOr(p, 1, 1), ParamOr(p, 0, 1)); break;
    case 'J':
    case 'm':
      for (int i = 0; i < p.count; ++i)
        if (p.value[static_cast<size_t>(i)] >= 0) SgrStep(st, con, p.value[static_cast<size_t>(i)]);
      EndOfSgr(st, con);
      break;
    case 'K':
    case 'k': ConsoleClearEol(con); break;
    case 's':
      st.SavedColumn = s.cursorCol;
      st.SavedRow = s.cursorRow;
      break;
    case 'u': ConsoleGotoXY(con, st.SavedColumn, st.SavedRow); break;
    default: break;
  }
}

void WriteChar(AnsiState& st, Console& con, uint8_t ch) {
  if (ch == 12) {
    ConsoleClearScreen(con);
  } else if (ch == 9) {
    // Writes at least one space, so a tab on a multiple of 8 still advances: column 1 goes to 8,
    // and 8 to 16. At column 80 the cursor stays there and the loop ends.
    do {
      ConsolePutChar(con, ' ');
    } while (con.screen.cursorCol % 8 != 0);
  } else if (ch == 27) {
    // A new ESC starts a new sequence; what an unfinished one had collected is dropped.
    st.InEscape = true;
    st.JustEscaped = true;
    st.SequenceText.clear();
  } else if (st.InEscape) {
    if (st.JustEscaped && ch != '[') {
      st.InEscape = false;
      st.JustEscaped = false;
      st.SequenceText.clear();
      ConsolePutChar(con, 27);
      return;
    }
    st.JustEscaped = false;
    if (st.SequenceText.size() < kMaxSequence) st.SequenceText.push_back(static_cast<char>(ch));
    if (ch == 13) {
      st.InEscape = false;
    } else if (kFinals.find(static_cast<char>(ch)) != std::string_view::npos) {
      // Once the text is full the final letter is not stored, so the comparison fails and the
      // overlong sequence is dropped unexecuted.
      if (st.SequenceText.size() >= 2 && st.SequenceText.back() == static_cast<char>(ch)) Execute(st, con);
      st.SequenceText.clear();
      st.InEscape = false;
    }
  } else {
    ConsolePutChar(con, ch);
  }
}

}  // namespace

void AnsiWrite(AnsiState& state, Console& con, std::string_view text) {
  for (char c : text) WriteChar(state, con, static_cast<uint8_t>(c));
}

// Abandons a half-read sequence and clears bold and blink; the current colour and the saved cursor
// position stay.
void AnsiReset(AnsiState& state) {
  state.InEscape = false;
  state.JustEscaped = false;
  state.SequenceText.clear();
  state.Bold = false;
  state.Blink = false;
}

void ShowDisplayOffNotice(Console& con) {
  con.attr = con.statusAttr;
  ConsoleGotoXY(con, (kScreenCols - static_cast<int>(kDoorTitleText.size())) / 2, 10);
  ConsolePutText(con, kDoorTitleText);
  ConsoleGotoXY(con, 26, 12);
  ConsolePutText(con, "Local screen mode turned off.");
  ConsoleGotoXY(con, 1, 1);
}

AnsiState& LocalAnsiState() {
  static AnsiState state;
  return state;
}
void LocalAnsiWrite(std::string_view text) { AnsiWrite(LocalAnsiState(), LocalConsole(), text); }
void LocalAnsiReset() { AnsiReset(LocalAnsiState()); }
void ShowLocalDisplayOff() { ShowDisplayOffNotice(LocalConsole()); }

}  // namespace lnr
