// For the Windows halves only: UTF-8 paths to the wide ones the system takes, and its error
// codes as the errno values the layers above report.
#pragma once

#include <string>

namespace lnr {

std::wstring WidePath(const std::string& utf8);
std::string Utf8Of(const wchar_t* wide);
int ErrnoOf(unsigned long windowsError);  // a GetLastError() value

}  // namespace lnr
