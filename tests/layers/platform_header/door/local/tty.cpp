// A fixture of check_portable_catches.cmake: a file given as an exception may use the platform.
#include <unistd.h>
