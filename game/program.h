// The program's spine: start-up order, main menu, practice throws and the end-of-game
// dialogue.  Every path out of a game ends the program.
#pragma once

#include <string>

namespace lnr {

struct GameRecord;

std::string DoorTitle();  // "LaNeRoLLeR/" + version

// The program's entry; never returns.
[[noreturn]] void RunProgram(int argc, char** argv);

// The colour test for callers whose drop file says plain text; N ends the program.
void AnsiCheck();
// The main menu loop; left only through paths that end the program.
[[noreturn]] void MainMenu();
// Up to four practice balls after the instructions.
void PracticeThrows();
// The dialogue after the last ball of a game; every path ends the program.
// `record` (when there is one) is the game's record, kept for its replay with the result.
[[noreturn]] void EndOfGame(const GameRecord* record = nullptr);

// Lends the door driver the game's redraw, salvage and save (registered at start-up).
void RegisterDoorHooks();
// The interrupted game scored and recorded (quit key, inactivity end), then the record saved.
void SalvageAndRecordGame();

}  // namespace lnr
