/*
 * Asks the sysop how the door reaches the serial port and stores the answers in the shared
 * settings. The questions run in a fixed order: port number, DigiBoard, locked speed, FOSSIL
 * driver and, only if neither a DigiBoard nor a FOSSIL driver was chosen, a non-standard port
 * address. Each question gets its own panel, placed by a small geometry record that is moved on
 * between questions. The flags are cleared first and then set by the answers, so later steps can
 * rely on them.
 */
#include <string>

#include "door/control_keys.h"
#include "lnrcfg/input_field.h"
#include "lnrcfg/panel_images.h"
#include "lnrcfg/settings_editor.h"
#include "lnrcfg/toolkit.h"
#include "lnrcfg/utility_settings.h"

namespace lnr {

namespace {

constexpr int kWhite = 15, kGrey = 7, kBlue = 1, kRed = 4, kMagenta = 5;
// The entries stand in the same order as kSpeeds in AskComPort, which turns the picked position
// into a speed. Change both together.
constexpr const char* kLockedSpeeds = "^0 2400 4800 7200 9600 16800 19200 38400 57600 115200";

// The cascade's geometry: each question panel sits 2 columns right of and 1 row below the last.
struct Cascade {
  // `question` is the screen row of the question's text, not an offset into the panel, so it has
  // to move down together with y1 and y2.
  int x1 = 2, y1 = 2, x2 = 52, y2 = 5, question = 3;
  // One step of the cascade: 4,3 to 54,7 with the text on row 5 becomes 6,4 to 56,8 with the text
  // on row 6.
  void Shift() {
    x1 += 2;
    x2 += 2;
    y1 += 1;
    y2 += 1;
    question += 1;
  }
};

// In the editor each question panel replaces the one before; in first-time setup they pile up.
void QuestionPanel(int x1, int y1, int x2, int y2) {
  if (Utility().EditMode) ClosePanel();
  OpenPanel(x1, y1, x2, y2, kWhite, kGrey, kPanelSingle);
}

void Ask(const Cascade& g, const char* question, int fg = kBlue) {
  QuestionPanel(g.x1, g.y1, g.x2, g.y2);
  PutBetween(g.x1, g.x2, g.question, fg, kGrey, question);
}

// Repeats until a port from 1 to 4 is entered. ComPortGiven records that the number comes from the
// settings, because the dropfile does not carry it.
void AskComPortNumber(const Cascade& g) {
  UtilitySettings& s = Settings();
  s.ComPortGiven = true;
  Ask(g, "What comport number are you using? [\xB0]");
  for (;;) {
    std::string text = ReadField(g.x1 + 42, g.question, 1, "");
    long n = FieldNumber(text);
    bool bad = HasNonDigit(text);
    // Tested apart from the number, so that text with anything but digits is refused whatever
    // FieldNumber makes of it. A plain 0 is not caught here: it is asked again below without the
    // error panel.
    if (n < 0 || n > 4 || bad) {
      OpenPanel(g.x1 + 2, g.y1 + 1, g.x2 + 2, g.y2 + 1, kWhite, kRed, kPanelSingle);
      PutBetween(g.x1, g.x2 + 2, g.question - 1, kWhite, kRed, "[ Incorrect Input! ]");
      PutBetween(g.x1, g.x2 + 2, g.question + 1, kWhite, kRed, "Valid choices are 1 through 4");
      PutBetween(g.x1, g.x2 + 2, g.question + 3, kWhite, kRed, "[ Slap any key! ]");
      WaitKey();
      ClosePanel();
    }
    if (n == 0 || n > 4 || bad) continue;
    // Kept as the text typed, not as the number checked.
    s.ComPort = text;
    return;
  }
}

void AskNonStandardPort(const Cascade& g) {
  UtilitySettings& s = Settings();
  // Uses the cascade's corner but a larger panel, 8 columns wider and 12 rows deeper, to hold the
  // explanation.
  QuestionPanel(g.x1, g.y1, g.x2 + 8, g.y2 + 12);
  int left = g.x1 + 2, right = g.x2 - 1;
  auto line = [&](int row, const char* text) { PutBetween(left, right, row, kBlue, kGrey, text); };
  line(g.y1 + 1, "If neither options digi, fossil or xfossil are set the  ");
  line(g.y1 + 2, "internal comport routines will be used.                 ");
  line(g.y1 + 3, "(On Linux COM1-COM4 are the devices /dev/ttyS0-ttyS3.)  ");
  line(g.y1 + 4, "If you must use a non-standard interrupt, the routines  ");
  line(g.y1 + 5, "can be configured for IRQs 0-15.  The port# indicates   ");
  line(g.y1 + 6, "the chosen comport.  Follow this with the port address  ");
  line(g.y1 + 7, "in hex then put the IRQ in decimal.  For an example, if ");
  line(g.y1 + 8, "comport 3 at irq 15 and address $03E8 was needed, use   ");
  line(g.y1 + 9, "the following:  PORT3 03E8 15                           ");
  line(g.y1 + 11, "          PORT \xB0 \xB0\xB0\xB0\xB0 \xB0\xB0   example: PORT 3 03E8 15     ");
  line(g.y1 + 12, "               \x1E \x1E\x1E\x1E\x1E \x1E\x1E                                ");
  line(g.y1 + 13, "               \xB3  \xB3   \xC0\xC4 port irq 0-15                 ");
  line(g.y1 + 14, "               \xB3  \xC0\xC4\xC4\xC4\xC4\xC4 port address in hex           ");
  line(g.y1 + 15, "               \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 port number 1-4               ");
  PutBetween(g.x1 + 2, g.x2 + 1, g.y1 + 17, kBlue, kGrey, "JUST PRESS ENTER IF YOU USE STANDARD PORT SETTINGS!");

  // The three fields are typed over the shaded marks of the PORT line on row y1 + 11, and their
  // widths of 1, 4 and 2 match the marks. If that line moves or changes, the columns here must
  // follow.
  std::string number = ReadField(g.x1 + 17, g.y1 + 11, 1, "");
  std::string hex = ReadFieldUpper(g.x1 + 19, g.y1 + 11, 4, "");
  std::string irq = ReadField(g.x1 + 24, g.y1 + 11, 2, "");
  // All three parts or none: 3 and 03E8 without an IRQ store nothing. Clearing the three also
  // removes a port set on an earlier run, so pressing Enter goes back to the standard settings.
  if (!number.empty() && !hex.empty() && !irq.empty()) {
    s.PortNumber = number;
    s.PortHex = hex;
    s.PortIrq = irq;
  } else {
    s.PortNumber.clear();
    s.PortHex.clear();
    s.PortIrq.clear();
  }
}

}  // namespace

void AskComPort() {
  UtilitySettings& s = Settings();
  if (Utility().EditMode) ClosePanel();  // the editor's panel
  // Cleared before any question, since the answers below mostly only switch flags on. A flag left
  // from an earlier run would otherwise survive a "no" and could end the questions early at the
  // last test.
  s.ComPortGiven = s.DigiBoard = s.BaudLocked = s.Fossil = s.ExtendedFossil = s.InternalRoutines = false;
  SetTextBackground(0);
  ClearScreen();
  FillBackdrop();

  Cascade g;
  QuestionPanel(g.x1, g.y1, g.x2, g.y2);
  PutBetween(g.x1, g.x2, 3, kBlue, kGrey, "Does your BBS software pass the comport number");
  PutBetween(g.x1, g.x2, 4, kBlue, kGrey, "in the dropfile? [Y/N]");
  bool passed = AskYesNo();
  // Starts the cascade for the one-line questions; the first panel, with its two lines of text,
  // used the default geometry.
  g = Cascade{4, 3, 54, 7, 5};

  // The cascade moves on only if the port number was asked, so no step is left empty when the
  // dropfile passes it.
  if (!passed) {
    AskComPortNumber(g);
    g.Shift();
  }

  Ask(g, "Are you using DIGIBOARD? [Y/N]");
  s.DigiBoard = AskYesNo();
  g.Shift();

  Ask(g, "Do you have your baudrate locked? [Y/N]  ");
  if (AskYesNo()) {
    // The speed question takes a step of its own; the Shift after this block then makes room for
    // the next question either way.
    g.Shift();
    s.BaudLocked = true;
    Ask(g, "What speed is your port locked at?");
    // The list opens as a second panel beside the question and is closed again below, which leaves
    // the question's panel on top for the next step.
    OpenPanel(g.x1 + 46, g.y1 + 1, g.x2 + 3, g.y2 + 8, kWhite, kGrey, kPanelSingle);
    int choice = PickItem(g.x1 + 47, g.y1 + 2, "", kLockedSpeeds, 1);
    static constexpr const char* kSpeeds[] = {"0",     "2400",  "4800",  "7200",  "9600",
                                              "16800", "19200", "38400", "57600", "115200"};
    // The first entry, or a result below it, means no locked speed, so the flag set above is taken
    // back and LockedBaud keeps its old value. Otherwise the position counts from 1: choice 6 is
    // kSpeeds[5], 16800.
    if (choice <= 1)
      s.BaudLocked = false;
    else
      s.LockedBaud = kSpeeds[choice - 1];
    ClosePanel();
  }
  g.Shift();

  Ask(g, "Are you using a FOSSIL driver? [Y/N]", kMagenta);
  if (AskYesNo()) {
    FillBackdrop();
    ShowAnsiScreen(FossilScreen());
    // 1 and 2 choose a driver, and each clears the other's flag so that the two are never both
    // set. Enter leaves without a driver, both flags still being false, and the questions go on as
    // after a "no". Other keys are ignored.
    for (;;) {
      int k = WaitKey();
      if (k == '1') {
        s.Fossil = true;
        s.ExtendedFossil = false;
        s.FossilKeyword = ControlKeyText("FOSSIL");
      } else if (k == '2') {
        s.ExtendedFossil = true;
        s.Fossil = false;
        s.FossilKeyword = ControlKeyText("XFOSSIL");
      } else if (k != kKeyEnter) {
        continue;
      }
      break;
    }
  }

  // A FOSSIL driver or a DigiBoard takes the place of the internal routines, so the port address
  // and IRQ are asked only when none of them is in use.
  if (s.Fossil || s.ExtendedFossil || s.DigiBoard) return;
  s.InternalRoutines = true;
  g.Shift();
  AskNonStandardPort(g);
}

}  // namespace lnr
