#include "door/local/screen.h"
