// The settings editor screen and the questions that change the working record.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lnr {

struct FileResult;

// Returns after Q (saved to EditedPath) or X (nothing written).  A save that fails shows its
// error and leaves the editor open with the edits, so the sysop can fix the cause and save again.
void EditSettings();

// Saves the working record to EditedPath; on failure shows the error box over the screen, waits
// for a key and gives false.
bool SaveEdited();
void ShowSaveError(const FileResult& result);

void AskSysopInfo();
void AskDropFileType();
void AskComPort();
void AskMaxTime();
void AskGamesPerDay();
void AskBulletins();
std::string AskBulletinPath(const std::string& kind, const std::string& defaultName);
void AskStraightThrow();
void AskAliases();
void AskIdleTimeout();
void AskLocalTimeout();
void AskPinStyle();
void AskChangeColours();
void AskColours();
void AskCommentary();
// The door's settings for today's boards: the callers' character set and the log file.
void AskCharset();
void AskLogFile();
// The high scores for the board's web site: the page and the JSON feed, or neither.
void AskWebBulletins();
// The InterBBS league's seven settings; the key is typed masked and never shown.
void AskLeague();
void AskNameField();
void AskMonitor();

// Runs the command interpreter ($COMSPEC, else $SHELL, else /bin/sh) with the terminal
// handed back while it runs.
void ShellToDos();

// True when a file of that name could be created in its directory.  Creates, replaces and
// removes nothing.
bool BulletinPathUsable(const std::string& path);

// The drop-file keyword of choice n (1-12), empty otherwise.
std::string_view DropFileKeyword(int n);

// Y/N questions: keys, upper-cased, until Y or N; true for Y.
bool AskYesNo();

// The standard error box (15,8)-(65,12) with the prompt's line of valid choices, waiting for a
// key; the box stays open when keepOpen is set.
void ShowErrorBox(std::string_view validChoices, bool keepOpen = false);

// How the utility ends on an I/O error and how it hands the terminal over to a shell;
// lnrcfg_main sets these to the real terminal's procedures.
struct UtilityHooks {
  std::function<void(int code, const std::string& message)> exit;  // does not return
  std::function<void()> suspendTerminal;
  std::function<void()> resumeTerminal;
};
UtilityHooks& ExitAndShellHooks();

// Reports an I/O error on screen and ends the program.
void FailOnIoError(int error, const std::string& what);

}  // namespace lnr
