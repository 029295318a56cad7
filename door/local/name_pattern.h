// File name patterns as the shell's: * any run, ? any one character, [...] one of a set
// (! or ^ first: none of it; a-z ranges; [:alpha:] and the other classes, of the character as
// it is), \ takes the next character as it is.  Letters match in either case, and a name's
// leading '.' only by a '.' written in the pattern (fnmatch's FNM_CASEFOLD | FNM_PERIOD); '/'
// is a character like any.
#pragma once

#include <string_view>

namespace lnr {

bool MatchesNamePattern(std::string_view pattern, std::string_view name);

}  // namespace lnr
