/*
 * Defines Now as a constant 0, so no clock is read.
 */
#include "door/clock.h"

int Now() { return 0; }
