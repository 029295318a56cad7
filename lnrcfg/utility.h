// lnrcfg's run: the title, first-time setup or the node menu, node files and the picker.
#pragma once

#include <string>

namespace lnr {

// The program's entry; returns the exit code (0).
int RunUtility();
void TitleSequence();
void FirstTimeSetup();
void NodeMenu();
void AddNode();
// The chosen control file's full path; empty when the picker failed.
std::string PickControlFile();

}  // namespace lnr
