/*
 * Runs the configuration utility from title screen to exit. With no main control file in the
 * current directory it asks the first-time questions and saves the answers; otherwise it offers a
 * menu to edit a node's file or add a node. Both menu paths set EditedPath, load that file into
 * the working record and then open the editor, which saves to the same path. The title picture
 * kept in slot 1 closes the run.
 */
#include "lnrcfg/utility.h"

#include <cctype>

#include "door/local/ascii.h"
#include "lnrcfg/file_picker.h"
#include "lnrcfg/input_field.h"
#include "lnrcfg/node_files.h"
#include "lnrcfg/panel_images.h"
#include "lnrcfg/panel_markup.h"
#include "lnrcfg/settings_editor.h"
#include "lnrcfg/toolkit.h"
#include "lnrcfg/utility_settings.h"

namespace lnr {

namespace {

constexpr int kWhite = 15, kGrey = 7, kBlue = 1, kRed = 4, kBlack = 0;

// Lets the menus compare with capital letters only.
int UpperKey() { return UpperAsciiKey(WaitKey()); }

// A failed load ends the program, so the editor behind it never opens on a record that was not
// read.
void LoadOrFail(const std::string& path) {
  FileResult r = LoadSettings(path);
  if (!r.Ok()) FailOnIoError(r.error, r.what);
}

// A directory that cannot be listed says nothing of a control file in it: that stops the
// utility as a file that cannot be read does, and no file is written over.
bool ControlFileExists(const std::string& name) {
  int listError = 0;
  const bool exists = EntryExists(name, &listError);
  if (listError) FailOnIoError(listError, "listing " + CurrentDirectory());
  return exists;
}

}  // namespace

void TitleSequence() {
  ClearScreen();
  ShowAnsiScreen(TitleScreen());
  SetTextColour(kBlack);
  SetTextBackground(kGrey);
  PutMarkupAt(26, 6, "Quilmore");
  Pause(1800);
  // Stored after the text is added, so the closing slide in RunUtility shows the finished title.
  StoreScreen(1);
}

int RunUtility() {
  Toolkit& tk = UtilityToolkit();
  SetTextColour(kBlack);
  SetTextBackground(kBlack);
  ClearScreen();
  HideCursor();
  tk.PanelBackground = 7;
  tk.fieldFill = 178;
  TitleSequence();

  if (!ControlFileExists(std::string(kMainControlFile)))
    FirstTimeSetup();
  else
    NodeMenu();

  // Needs the picture TitleSequence left in slot 1; an empty slot would slide in nothing.
  SlideInScreen(1, kSlideDown);
  Pause(1500);
  ClearScreen();
  NormalCursor();
  SetTextColour(kGrey);
  SetTextBackground(kBlack);
  // ClearScreen fills with the current text background, so the screen is cleared again now that it
  // is black.
  ClearScreen();
  // No key wait follows, so this zero-length pause is what paints the cleared screen.
  Pause(0);
  return 0;
}

// Asks the questions one after another, then saves. A successful save returns straight to
// RunUtility, which ends the utility without showing the node menu.
void FirstTimeSetup() {
  ClearScreen();
  HideCursor();
  FillBackdrop();
  OpenPanel(12, 8, 68, 15, kWhite, kBlue, kPanelSingle);
  PutCentred(10, kWhite, kBlue, "No control files detected!  Initializing first");
  PutCentred(11, kWhite, kBlue, "time setup of LaNeRoLLeR!");
  PutCentred(13, kWhite, kBlue, "Slam any key!");
  WaitKey();
  SetTextBackground(kGrey);

  Utility().EditMode = false;
  AskSysopInfo();
  AskDropFileType();
  AskComPort();
  AskMaxTime();
  AskGamesPerDay();
  AskBulletins();
  AskStraightThrow();
  AskAliases();
  AskIdleTimeout();
  AskLocalTimeout();
  AskPinStyle();
  AskChangeColours();
  AskCommentary();

  FileResult r = SaveSettings(std::string(kMainControlFile));
  if (r.Ok()) return;
  // The answers are not lost to a directory that takes no file: they open in the editor, where
  // Q saves again once the sysop has fixed the directory (X leaves without a file).
  ShowSaveError(r);
  // The editor's Q writes to EditedPath, so it must be set before EditSettings opens.
  Utility().EditedPath = PathInDirectory(CurrentDirectory(), std::string(kMainControlFile));
  Utility().EditMode = true;
  EditSettings();
}

void NodeMenu() {
  FillBackdrop();
  OpenPanel(12, 8, 68, 12, kWhite, kBlue, kPanelSingle);
  PutCentred(10, kWhite, kBlue, "LNROLL.CTL already exist, going to update mode!");
  Pause(1500);
  ClosePanel();
  for (;;) {
    FillBackdrop();
    OpenPanel(24, 8, 50, 12, kWhite, kGrey, kPanelSingle);
    PutPanelMarkupAt(26, 9, "`^[`4E`^] `1Edit existing node");
    PutPanelMarkupAt(26, 10, "`^[`4A`^] `1Add a new node");
    PutPanelMarkupAt(26, 11, "`^[`4Q`^] `1Quit");
    switch (UpperKey()) {
      case 'E': {
        // Keeps the path of an earlier edit from standing while the picker runs.
        Utility().EditedPath.clear();
        Utility().EditedPath = PickControlFile();
        // A failed pick leaves nothing to edit: back to the menu.
        if (Utility().EditedPath.empty()) break;
        LoadOrFail(Utility().EditedPath);
        EditSettings();
        break;
      }
      case 'A': AddNode(); break;
      case 'Q': return;
      default: break;
    }
  }
}

// Asks for a node number until it names a file that does not exist yet, then creates and edits
// that file. It returns to the menu after the editor, or on Q once a number proved taken.
void AddNode() {
  for (;;) {
    FillBackdrop();
    OpenPanel(12, 8, 68, 10, kWhite, kGrey, kPanelSingle);
    PutCentred(9, kBlue, kGrey, "Enter the node number you would like to add: ");
    std::string text;
    for (;;) {
      text = ReadField(63, 9, 2, "");
      long v = FieldNumber(text);
      bool bad = HasNonDigit(text);
      // Input such as 7x is refused with the box. A 0 passes this test but not the one that leaves
      // the loop, so the field is simply asked again.
      if (v < 0 || v > 99 || bad) {
        OpenPanel(15, 8, 65, 12, kWhite, kRed, kPanelSingle);
        PutBetween(15, 65, 8, kWhite, kRed, "[ Incorrect Input! ]");
        PutBetween(15, 67, 10, kWhite, kRed, "Valid choices are 1 through 99");
        PutBetween(15, 65, 12, kWhite, kRed, "[ Slap any key! ]");
        WaitKey();
        ClosePanel();
      }
      if (v != 0 && v <= 99 && !bad) break;
    }
    Utility().NodeText = text;
    std::string name = NodeFileName(text);

    if (!ControlFileExists(name)) {
      std::string dir = CurrentDirectory();
      // The new node starts from the main file's settings. The copy is made before the editor
      // opens and nothing here removes it, so leaving with X keeps it as copied.
      CopyFile(std::string(kMainControlFile), name);
      Utility().EditedPath = PathInDirectory(dir, name);
      LoadOrFail(Utility().EditedPath);
      EditSettings();
      return;
    }

    OpenPanel(15, 8, 65, 11, kWhite, kRed, kPanelSingle);
    PutBetween(15, 67, 9, kWhite, kRed, "Node already exists!");
    PutBetween(15, 67, 10, kWhite, kRed, "Slam a key!");
    WaitKey();
    ClosePanel();
    // Other keys redraw the question. T leaves only this inner loop, and the outer one asks for a
    // number again.
    for (;;) {
      FillBackdrop();
      OpenPanel(30, 8, 47, 11, kWhite, kGrey, kPanelSingle);
      PutPanelMarkupAt(32, 9, "`^[`4T`^] `1Try again?");
      PutPanelMarkupAt(32, 10, "`^[`4Q`^] `1Quit");
      int k = UpperKey();
      if (k == 'Q') return;
      if (k == 'T') break;
    }
  }
}

// Gives the chosen path, or an empty string for any other outcome, which NodeMenu takes as a
// return to the menu.
std::string PickControlFile() {
  FillBackdrop();
  OpenPanel(20, 5, 61, 10, kWhite, kGrey, kPanelSingle);
  PutAt(22, 6, kBlue, kGrey, "Select the configuration file that you");
  PutAt(22, 7, kBlue, kGrey, "would like to edit.");
  PutAt(22, 9, kBlue, kGrey, "Use the spacebar for more file info.");
  PickFileSettings settings;
  settings.escAllowed = false;
  settings.detailView = false;
  settings.col = 1;
  settings.row = 1;
  settings.rows = 10;
  PickFileResult r = PickFile("LNROLL*.CTL", settings);
  if (r.code != kPickChosen) {
    // Row 12 lies just below the panel and its shadow, which end at rows 10 and 11, so the
    // instructions stay readable.
    PutCentred(12, kWhite, kRed, "You escaped! Press any key.");
    r.path.clear();
  } else {
    // Takes the instructions away first, since the answer box would cover only part of them.
    ClosePanel();
    OpenPanel(10, 10, 70, 15, kWhite, kGrey, kPanelSingle);
    PutCentred(12, kBlue, kGrey, "You chose file " + r.path);
    PutCentred(14, kBlue, kGrey, "Press any key!");
  }
  // Both outcomes wait here, so the message stays until it has been read.
  WaitKey();
  return r.path;
}

}  // namespace lnr
