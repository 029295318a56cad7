/*
 * Declares Now, which takes no arguments and is defined in door/clock.cpp.
 */
#pragma once

int Now();
