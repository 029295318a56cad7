// A fixture of check_portable_catches.cmake: one platform header among standard ones.
#include <sys/stat.h>
#include <cstdio>
#include <string>
