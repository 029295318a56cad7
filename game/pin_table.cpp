/*
 * Holds the rules for which pins a throw knocks down as compact text, and turns them into steps
 * that run on a GameState. The first lookup parses both tables into one static ParsedTable;
 * FindPinEntry then picks the entry by ball, release column and curve, and RunPinSteps runs its
 * steps in order, marking pins in PinHit. Conditions read the four draws and the pin flags, so the
 * draws must be made and PinHit cleared before the steps run. A row that does not parse is left
 * empty and reported through PinTableErrors instead of ending the program.
 */
#include "game/pin_table.h"

#include <cctype>

#include "door/local/decimal.h"

namespace lnr {

// clang-format off
const std::array<std::string_view, 17> kFirstBallRows = {
    /*  3 */ "35-36: 4 7; 8 if B2; 9 if T3 · 37: 2 4 7 8; 5 if A2; 9 if B1; 10 if T2 · 38: 2 4 5; 7 if B1; 8 if T1; 9 if C1 · 39: 2 5; 4 7 if B1; 8 if C1; 9 if A2 · 40: 1 2 3 4 5 9; 6 if A2; 7 if B1&C2; 8 if C2; 10 if T2 · 41: 1 2 3 4 6 7; 5 8 if C2; 9 if T3; 10 if B2 · 42: 3 5 6 10; 7 if T2; 8 if B1; 9 if C2",
    /*  4 */ "34: —; 7 if B2 · 35-36: 4 8; 7 if B2; 9 if T2&B2 · 37: 2 4 5; 7 if B1; 8 if T1; 9 if C1 · 38: 1 2 5 9; 4 7 if B1; 8 if T1 · 39: 1 2 3 4 5 8 9; 6 if A1; 7 if T3; 10 if C1 · 40: 1 3 6 9; 2 if T3&C1; 4 if T3&A2&C1; 5 8 if B2; 7 if T3; 10 if T2 · 41: 3 5 6 10; 4 if T2&C1; 7 if T2; 8 if A1; 9 if B2 · 42: 6 10; 8 if T3; 9 if B2",
    /*  5 */ "34: 7 · 35-36: 4 8; 7 if T1 · 37: 2 5 9; 4 7 if B1; 8 if C1 · 38: 1 2 3 4 5 6 9; 7 if B2; 8 if T1/C2; 10 if A2 · 39: 1 3 6 9; 2 if T3&C1; 4 if T3&A2&C1; 5 8 if B1; 7 if T3; 10 if T2 · 40: 1 2 3 4 6 7 9; 5 if C2; 8 if A1; 10 if B2 · 41: 6 10; 5 if T3; 8 if C1; 9 if B2 · 42: 10; 9 if T3",
    /*  6 */ "34: 4 7; 8 if T2 · 35-36: 2 4 8; 5 if C2; 7 if A1; 9 if T3 · 37: 1 2 3 4 5 9; 6 if A1; 7 if T3; 8 if B2; 10 if C1 · 38: 1 3 6 9; 2 if T3&C1; 4 if T3&A2&C1; 5 8 if B1; 7 10 if T3 · 39: 1 2 3 5 6 9; 4 if A1; 7 if T2; 8 if B2; 10 if C2 · 40: 3 5 6 10; 7 if T2; 8 if B1; 9 if C2 · 41: 10; 9 if B2",
    /*  7 */ "33: —; 7 if B2 · 34: 4 7; 8 if B2 · 35-36: 2 5 8; 4 if B2; 7 if T1&B2; 9 if C1 · 37: 1 3 6 9; 2 if C1; 4 if T3&A2&C1; 5 8 if B1; 7 10 if T3 · 38: 1 2 3 5 6 9 10; 4 if A1; 7 if T3; 8 if B2 · 39: 3 5 6 10; 7 if T2; 8 if B1; 9 if C2 · 40: 6 10; 8 if A1&C1; 9 if B2",
    /*  8 */ "32-33: 7; 8 if T2&B1 · 34: 2 4 5 8; 7 if B2; 9 if T3 · 35-36: 1 2 3 4 5 8 9; 6 if A2; 7 if B1; 10 if T3 · 37: 1 2 3 5 6 9; 4 if A2; 7 if T3; 8 if B2; 10 if C2 · 38: 3 5 6 10; 7 if T2; 8 if B1; 9 if C2 · 39: 6 10; 8 if A1&C1; 9 if B2 · 40: —; 9 if T2&B2; 10 if B2",
    /*  9 */ "32-33: 4 7; 8 if C1; 9 if T3 · 34: 2 4 5 8; 7 if T1; 9 if B1 · 35-36: 1 3 5 8 9; 2 if C2; 4 if B2; 6 if A1; 7 if T3&B2; 10 if T3 · 37: 3 5 6 10; 7 if T2; 8 if B1; 9 if C2 · 38: 6 10; 8 if A1&C1; 9 if B2 · 39: —; 9 if T2&B2; 10 if B2",
    /* 10 */ "32-33: 2 4 5 7; 6 if T2&A2&B1; 8 if T2; 9 if C2; 10 if T2&A2 · 34: 1 2 3 4 5 8; 6 if A1; 7 if T1; 9 if B2; 10 if C2 · 35-36: 1 2 3 5 9; 4 if B2; 6 if C2; 7 if A1; 8 if T1; 10 if A1&C2 · 37: 6 10; 8 if A1&C1; 9 if B2 · 38: —; 9 if T2&B2; 10 if B2",
    /* 11 */ "32-33: 2 4 5 7 8; 1 if B2; 3 if T1&B2; 9 if A1; 10 if C2 · 34: 1 2 3 5 9; 4 if C1; 6 if A2; 7 if T3&C1; 8 if B2; 10 if T3&B1 · 35-36: 3 5 6 9 10; 1 if B2; 2 if T1&B2; 7 if C2; 8 if A1 · 37: —; 9 if T2&B2; 10 if B2",
    /* 12 */ "31: —; 7 if B2; 8 if T2&B2 · 32-33: 1 2 3 5 8; 4 if B2; 6 if C2; 7 if A2; 9 if T1; 10 if A1&C2 · 34: 1 2 3 4 5 9; 6 if A1; 7 if C2; 8 if B2; 10 if T1 · 35-36: 3 5 6 10; 7 if T2; 8 if B2; 9 if C2 · 37: —; 10 if T2&B2",
    /* 13 */ "30: —; 7 if B2; 8 if T2&B2 · 31: 4 7; 8 if B2; 9 if A1&C1 · 32-33: 1 2 5 8 9; 3 if C2; 4 if B2; 6 if A1; 7 if T3&B2; 10 if T3 · 34: 3 5 6 9; 8 if B1; 10 if T1 · 35-36: 6 10; 5 if T1&B1; 8 if T1; 9 if C2",
    /* 14 */ "29: —; 7 if B2; 8 if T2&B2 · 30: 4 7 8; 5 if A2&B1; 9 if A1 · 31: 2 4 5 7; 8 if B1; 9 if C2; 10 if T2 · 32-33: 1 3 5 8 9; 2 if C2; 4 if A1; 6 if B2; 7 if T3; 10 if T3&B2 · 34: 3 6 9; 5 if C1; 8 if B1; 10 if T1 · 35-36: 10; 6 if T2&A1&B1",
    /* 15 */ "28: —; 7 if B1; 8 if T3&B1 · 29: 4 7 8; 5 if A2&B1; 9 if A1 · 30: 2 4 5 7; 8 if B1; 9 if C2; 10 if T2 · 31: 1 2 3 4 5 7 8; 6 if A1; 9 if B2; 10 if T3 · 32-33: 3 5 9; 6 if B2; 8 if C1; 10 if T1&B2 · 34: 6 10; 9 if B2 · 35-36: —; 9 if T1&B2; 10 if B2",
    /* 16 */ "28: 4 7 8; 5 if A2&B1; 9 if A1 · 29: 2 4 5 7; 8 if B1; 9 if C2; 10 if T2 · 30: 1 2 3 4 5 8; 6 if A1; 7 if C2; 9 if B2; 10 if T2 · 31: 1 2 4 8; 3 if T3&C1; 5 9 if B1; 6 if T3&A2&C1; 7 10 if T3 · 32-33: 3 6 9; 5 if C2; 8 if T3; 10 if A1 · 34: 6 10; 9 if T2",
    /* 17 */ "27: 7; 8 if T3 · 28: 2 4 5 7; 8 if B1; 9 if C2; 10 if T2 · 29: 1 2 3 4 6 7 10; 5 9 if C2; 8 if B2 · 30: 1 2 4 8; 3 if T3&C1; 5 9 if B1; 6 if T3&A2&C1; 7 if T2; 10 if T3 · 31: 1 2 3 4 5 6 8 9; 7 if A2; 10 if B2 · 32-33: 6 9; 10 if B1 · 34: 10",
    /* 18 */ "26: 7; 8 if T2 · 27: 4 7 8; 5 if A2&B1; 9 if A1 · 28-29: 1 2 3 4 5 8; 6 if A1; 7 if C2; 9 if B2; 10 if T2 · 30: 1 2 3 4 5 6 8; 7 if T2; 9 if C2; 10 if B2 · 31: 1 3 5 8; 6 10 if B1; 9 if T2 · 32-33: 6 9; 10 if A1 · 34: —; 10 if B2",
    /* 19 */ "26: 4 7 8; 5 if A2&B1; 9 if A1 · 27: 2 4 5 7; 8 if B1; 9 if C2; 10 if T2 · 28: 1 2 4 8; 3 if T3&C1; 5 9 if B1; 6 if T3&A2&C1; 7 if T2; 10 if T3 · 29: 1 2 3 4 5 6 8; 7 if T2; 9 if C2; 10 if B1 · 30: 1 3 5 8; 6 10 if B1; 9 if T2 · 31: 3 5 6 9; 8 if C2; 10 if B2 · 32-33: 6 10; 8 if T3; 9 if B2",
};

// One string per release column, 3 to 19, in the order of the first-ball rows. Those test only the
// draws; these also test pins: s for standing before this ball, d for down before it, h for hit by
// it. In "4 7; 8 if s4; stop if d4/C2; 9" pins 4 and 7 are marked, 8 joins them if 4 was standing,
// and the run ends before the 9 if 4 was down or RandC is 2.
const std::array<std::string_view, 17> kSecondBallRows = {
    /*  3 */ "35-36: 4 7; 8 if s4; stop if d4/C2; 9 · 37: 2 4 7 8; 5 if A2; stop if d8; 9 if B1; if T2: 10, stop · 38: 2 5 8; 4 if s2; 7 if s4; stop if d5; 9 · 39: 2 5; 4 7 if B1&s2; 9 if s5; 8 if s5 · 40: 1 2 3 5 9; 4 if s2; 6 if s1; 7 if s2; 8 if s5; stop if d3&d6; 10 · 41: 1 3 6 9; 2 if s1; 4 if s1; 7 if s2; 5 if s3; 8 if s6; if B2: 10, stop · 42: 3 6 10; 8 if s6; 9 if s6; 7 if s3&B1; 8 if s3&A1; 5 if s3",
    /*  4 */ "34: 7; 8 if s7&B2; if s7&d8&C1: [9; 10 if T3]; 10 if s7&d8&d9&s10&T2; stop if d7/s8/d9/T1/T2; 9 10 · 35-36: 4 8 7; 9 if B1&T2; 10 if h9&C2 · 37: 2 5 9 8; 4 if s2; 7 if s2&s4/s8&B2 · 38: 2 5 9 1; 4 7 if s2; 8 if s5&C1 · 39: 1 5 9 2; 4 7 if s2; 8 if s5; 3 if s1; 6 if s1&s3; 10 if h6&T3 · 40: 1 5 9; 3 if s1; 6 if s3; 10 if s9&B2; 2 if s1&T3; 4 if s5&C1; 8 if s9&A1; 7 if s9&T3 · 41: 6 10 3; 5 if s3; 8 if s3&A1; 9 if s6&B2; 7 4 if s3&d5&T2 · 42: 6 10; 9 if s6&B2; 8 if s6",
    /*  5 */ "34: 7 · 35-36: 4 8; 9 if s8&T2; 7 if s4; stop if d8/s9/T1/T2; 10 · 37: 2 5 9; 4 7 if B1; 8 if T1; stop if d9/T2/T3; 10 · 38: 1 2 5 9; 4 if s2; 6 3 if s1; 7 if s2; 8 if s5; stop if d5/d9; 10 · 39: 1 3 9 6 5; 10 if s9; 2 if s1&C1; 4 if h2&A2; 8 if s5&T2; 7 if h2&B1 · 40: 1 3 6 9 10; 2 4 if s1; 7 if s1&C1; 8 if C2&s1&h2; 5 if T2&s1&h2 · 41: 6 10; 9 if s6; 5 if s6&T3; 8 if s6&d5&C1 · 42: 10; 9 if s10&C1; 8 if s10&d9&T2; 7 if s10&d9&d8&T3",
    /*  6 */ "34: 4 7; 8 if s4&B2; 10 if s4&T2 · 35-36: 4 2 8; 7 if s4; 5 if s2&A1; 9 if s2&T3 · 37: 1 2 5 9; 3 if s1; 4 if s2; 8 if s5; 6 if s1&A1; 10 if s1&C1; 7 if s2&B2 · 38: 1 3 9; 6 10 if s3; stop if B2/d1; 5 8 · 39: 1 3 6 9; 2 5 if s1; 7 if s1&T2; 10 if C2; 4 if s1; stop if B1/d9; 8 · 40: 3 6 10; 5 if s3; 8 if s3&B1; 9 if s3&C2&B1; 7 if s3&d5&T2 · 41: 10; 9 if s10&B2; 8 if s10&d9&T2; 7 if s10&d9&d8&T3",
    /*  7 */ "33: if T2: 7, stop · 34: 4 7 8; 9 if s8&B2; 10 if s8&B2&C2 · 35-36: 2 8 5; 4 if s2; 9 if s5; stop if d2/d4/B2; 7 · 37: 1 3 9; 6 if s3; 10 if s3&C1; 2 if s1&C1; 4 if h2&C1&A2; 5 8 if s3&B1; if h4&T3: 7, stop · 38: 1 3 6; 2 5 4 if s1; 9 if s3; 7 if s1&C1; 10 if s6&s3; 8 if s1&s5 · 39: 3 6 10; 5 8 if s3; 9 if s3&C2; stop if d3/T1/T3; 7 · 40: 6 10; 9 if s6; 8 if s6&T1",
    /*  8 */ "32-33: 7; 8 if s7&B1 · 34: 2 4 8; 5 if s2; 7 if s4; 9 if s2&C1; 10 if s2&s5&B2 · 35-36: 1 2 5; 9 if s5; 3 if s1; 4 7 if s2; 6 10 if s1&C1; 8 if A2&s2&s5 · 37: 1 3 6 10; 2 4 if s1; 7 if B2&s1; 9 if s3; 5 if s1&A2; 8 if s1&B2 · 38: 3 6 10; 5 8 if s3; 9 if s3&C2; 7 if s3&T2 · 39: 6 10; 9 if s6; 8 if s6&C1&A1 · 40: 10 if B2; 9 if s10&B2; 8 if s10&B2&C1; 7 if s10&T1",
    /*  9 */ "32-33: 4 7; 8 if s4; stop if d4/T1/T2; 9 · 34: 2 8 4 5; 9 if s5&B1; stop if d4/T2/T3; 7 · 35-36: 1 5 9; 3 if s1; 8 if s5; 6 if s1&s3; 2 if s1&C2; 4 if h2&B2; 10 if s1&T3; if h2&T1&B2: 7, stop · 37: 3 6 10; 5 8 if s3; 9 if s3&C2; stop if d3/T1/T3; 7 · 38: 6 10; 9 if B2; stop if d6; 8 · 39: 10; 9 if s10&B2; 8 if s10&B2&T2; if s10&B2&T2&C1: 7, stop",
    /* 10 */ "32-33: 2 4 7; 5 if s2; 9 if s2&C2; 8 if s4; 10 if s2&s9&C1 · 34: 1 2 5 8; 3 6 if s1; 4 if s2; 9 if s5; 10 if s1&C2; 7 if s2&B1 · 35-36: 1 3 9; 2 if s1; 5 if s1&A1; 4 7 if s1&B2; 6 if s3; 8 if h5&C1; 10 if s3&B2 · 37: 6 10; 9 if s6; 8 if s6&C1&A1 · 38: 10; 9 if s10&B2; 8 if s10&B2&C1; 7 if s10&B2&C1&A2",
    /* 11 */ "31: 7; 8 9 if s7&C1; 10 if s7&T3 · 32-33: 2 4 8 7; 5 if s2; 1 if B2; 9 if s8&A1; 10 if s1&h1&C2 · 34: 1 2 3 5 9 8; 4 if s2&C1; 6 if s3&A2; 10 if h4&T3; 7 if h6&T3 · 35-36: 3 6 9; 5 if s3; 1 if B2; 8 if h5&A1; 7 if s1&h1&C2; 2 if s1&h1; 8 if s9&T1 · 37: 10; 9 if s10&B2; 8 if s10&B2&C1; 7 if s10&B2&C1&A2 · 38: 10; 9 if s10&C1; 8 if s10&C1&B2",
    /* 12 */ "31: 7; 8 if B2&s7; 9 if s7&T2; 10 if s7&T2&C1 · 32-33: 1 2 8; 3 if s1; 5 if s1&A1; 6 10 if s1&B2; 4 if s2; 9 if h5&C1; 7 if s2&B2 · 34: 1 2 5 3 9; 4 if s1; 6 if s3; 8 if s5; 7 if s1&C2; 10 if s3&B1 · 35-36: 3 6 10; 5 if s3; 8 if s3&C2; 9 if s6; 7 if s3&s8&C1 · 37: 10; 9 if s10&B2; 8 if s10&B2&C1; 7 if s10&B2&C1&A2",
    /* 13 */ "30: 4 7; 8 if B2; 9 if s4 · 31: 2 4 7; 5 9 if s2; 8 if s2&C2; 10 if s2&T2 · 32-33: 1 5 8; 2 if s1; 9 if s5; 4 if s1&s2; 3 if s1&C2; 6 if h3&B2; 7 if s1&T3; 10 if h3&T1&B2 · 34: 3 9 6 5; 8 if s5&B1; 10 if s6&T1; 7 if s3&s5&B2 · 35-36: 6 10; 9 if s6; 8 if s6&T3",
    /* 14 */ "29: 7 if B2; 8 if s7&B2; 9 if s7&B2&C1; 10 if s7&T1 · 30: 4 7; 8 if s4; 9 if s4&C1&A1 · 31: 2 4 7; 5 9 if s2; 8 if s2&C1; 10 if s2&T2 · 32-33: 1 3 5 8; 2 if s1; 6 10 if s3; 4 7 if s1&C1; 9 if A2&s3&s5 · 34: 3 6 9; 5 if s3; 10 if s6; 8 if s3&C1 · 35-36: 10; 9 if s10&B1",
    /* 15 */ "28: 7; 8 if s7; stop if d7/T2/T3; 9 · 29: 4 7; 8 if s4; stop if d4/T2/T3; 9 · 30: 2 4 7; 5 9 if s2; 8 if s2&C2; 10 if s2&T2 · 31: 1 2 8; 4 if s2; 7 if s2&C1; 3 if s1&C1; 6 if h3&C1&A2; 5 9 if s2&B1; 10 if h6&T3 · 32-33: 3 9 5; 6 if s3; 8 if s5; 10 if s3&s6&B1 · 34: 6 10 9 · 35-36: 10; if s10&B1: 9, stop",
    /* 16 */ "28: 4 7; 9 if s4; 5 if s4&T2 · 29: 2 4 7; 5 if s2; 9 if s2&B1; 8 if s2&C2&B1; 10 if s2&d5&T2 · 30: 1 2 4 8; 3 5 if s1; 10 if s1&T2; 7 if C2; 6 if s1; 9 if B2&s8 · 31: 1 2 8; 4 7 if s2; 5 9 if B1&s1 · 32-33: 6 3 9; 10 if s6; 5 if s3&A1; 8 if s3&T3 · 34: 6 10; 9 if s6; 7 if s6&T2",
    /* 17 */ "27: 7; 8 if s7&B1; stop if d7/B2/C2; 9 · 28: 2 4 7; 5 if s2; 9 if s2&B1; 8 if s2&C2&B1; stop if d2/s5/T1/T3; 10 · 29: 1 2 4 8; 3 5 if s1; 10 if s1&T2; 7 if C2; 6 if s1; stop if B1/d8; 9 · 30: 1 2 8; 4 7 if s2; stop if B2/d1; 5 9 · 31: 1 3 5 8; 6 if s3; 4 2 if s1; 10 if s3; 9 if s5; 7 if s5&s8 · 32-33: 6 9; stop if d6; 10 · 34: 10",
    /* 18 */ "26: 7; 8 if s7&B1; 9 if s7&B1&C1; 10 if s7&C1&B1&T2 · 27: 4 7; 8 if s4; 9 if s4&A1; 5 if s4&B1&A2 · 28: 1 2 4 8; 3 if s1; 6 if s1; 10 if s3; 5 if s2; 9 if s4; 7 if B2 · 29: 1 5 8; 2 if s1; 4 if s2; 7 if s8&B2; 3 if s1&T3; 6 if s5&C1; 9 if s8&A1; 10 if s8&T3 · 30: 1 5 8 3; 6 10 if s3; 9 if s5; 2 if s1; 4 if s1&s2; 7 if h4&T3 · 31: 3 5 8 1; 6 10 if s3; 9 if s5&C1 · 32-33: 6 9; 10 if s6 · 34: 10; 9 if s10&B2; 8 if s10&B2&C1; 7 if s10&B2&C1&T1",
    /* 19 */ "26: 4 7; 8 if s4; 9 if s4&A1; 5 if s4&B1&A2 · 27: 2 4 7; 9 if s4; 8 if s4; 10 if s2&B1; 5 if s2 · 28: 1 5 8; 2 if s1; 4 if s2; 7 if s8&B2; 3 if s1&T3; 6 if s5&C1; 9 if s8&A1; 10 if s8&T3 · 29: 1 2 3 5 8; 6 if s3; 4 if s1; 10 if s3; 9 if s5; 7 if s2/s4 · 30: 3 5; 6 10 if B1&s2; 9 if s5; stop if d5; 8 · 31: 3 5 9; 6 if s3; 10 if s6; stop if d5; 8 · 32-33: 6 10 9; 8 if s6&C1",
};
// clang-format on

namespace {

// Spelled as UTF-8 bytes, which the table text has to match byte for byte. ParsePinRow splits on
// it, so StepParser sees one entry at a time.
constexpr std::string_view kEntrySeparator = "\xC2\xB7";  // the middle dot between entries
// Lets an entry begin without a certain pin, as in "34: —; 7 if B2", where the 7 falls on one
// value of RandB and otherwise nothing does.
constexpr std::string_view kNoPin = "\xE2\x80\x94";       // the dash that stands for no pin

// A Test is a letter and its number taken together, such as T3; a Word is a run of letters such as
// stop, if or all.
enum class TokenKind : uint8_t { Number, Word, Test, NoPin, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  // A view into the text being parsed, not a copy, so that text must outlive the token.
  std::string_view text;
  int number = 0;   // Number and Test
  char letter = 0;  // Test: T A B C s d h; Punct: the character
};

// A recursive descent parser with one token of look-ahead: token_ is the next token not yet
// consumed, and a method that accepts it calls Advance. The parsing methods return false at the
// first mismatch and leave the message in error. The body of a conditional step goes back through
// Steps, so bodies may nest.
class StepParser {
 public:
  // Loads the first token, since the parsing methods look at token_ before they advance.
  explicit StepParser(std::string_view text) : text_(text) { Advance(); }

  // Reads one or more steps and returns at the first token that is not the separator, leaving it
  // for the caller to check. With until set it also returns when that word follows a separator: in
  // "if T2: 10, stop" the final word would otherwise be read as the start of a "stop if" step and
  // fail.
  bool Steps(std::vector<PinStep>& steps, char separator, std::string_view until) {
    for (;;) {
      PinStep step;
      if (!Step(step)) return false;
      steps.push_back(std::move(step));
      if (IsPunct(separator)) {
        Advance();
        if (!until.empty() && IsWord(until)) return true;
        continue;
      }
      return true;
    }
  }

  bool AtEnd() const { return token_.kind == TokenKind::End; }
  bool IsPunct(char c) const { return token_.kind == TokenKind::Punct && token_.letter == c; }
  bool IsWord(std::string_view w) const { return token_.kind == TokenKind::Word && token_.text == w; }
  const Token& Current() const { return token_; }
  void Advance() { token_ = Next(); }
  // Next moves start_ to the beginning of each token it reads, so the message quotes the text from
  // the current token onwards.
  std::string Error(std::string_view what) const {
    return std::string(what) + " at \"" + std::string(text_.substr(start_)) + "\"";
  }
  std::string error;

  // The first token picks the form: stop ends the run under a condition, if puts a body under a
  // condition, and anything else must be pins, with or without a condition after them. In "4 7 if
  // B1" the one condition governs both pins.
  bool Step(PinStep& step) {
    if (IsWord("stop")) {
      Advance();
      if (!ExpectWord("if")) return false;
      step.kind = PinStepKind::StopIf;
      return Condition(step.when);
    }
    if (IsWord("if")) {
      Advance();
      if (!Condition(step.when)) return false;
      if (!IsPunct(':')) return Fail("expected ':'");
      Advance();
      // The bracket decides what comes after the body. A bracketed body, with semicolons between
      // its steps, lets the run go on to the next step; one without brackets uses commas, must
      // close with stop and ends the run.
      if (IsPunct('[')) {
        Advance();
        step.kind = PinStepKind::IfThen;
        if (!Steps(step.body, ';', {})) return false;
        if (!IsPunct(']')) return Fail("expected ']'");
        Advance();
        return true;
      }
      step.kind = PinStepKind::IfThenStop;
      if (!Steps(step.body, ',', "stop")) return false;
      return ExpectWord("stop");
    }
    step.kind = PinStepKind::Fell;
    if (!Pins(step.pins)) return false;
    if (IsWord("if")) {
      Advance();
      return Condition(step.when);
    }
    return true;
  }

 private:
  bool Fail(std::string_view what) {
    // Keeps the first message, the one that tells where parsing broke off.
    if (error.empty()) error = Error(what);
    return false;
  }

  bool ExpectWord(std::string_view w) {
    if (!IsWord(w)) return Fail("expected '" + std::string(w) + "'");
    Advance();
    return true;
  }

  bool Pins(uint16_t& pins) {
    // The dash is consumed and adds nothing to pins.
    if (token_.kind == TokenKind::NoPin) {
      Advance();
      return true;
    }
    if (IsWord("all")) {
      pins = kAllPins;
      Advance();
      return true;
    }
    if (token_.kind != TokenKind::Number) return Fail("expected pins");
    while (token_.kind == TokenKind::Number) {
      if (token_.number < 1 || token_.number > 10) return Fail("pin out of range");
      // Bit n stands for pin n and bit 0 is unused, so "4 7" gives 16 + 128 = 144. The range check
      // above keeps the shift within the 16-bit mask.
      pins = static_cast<uint16_t>(pins | (1u << token_.number));
      Advance();
    }
    return true;
  }

  // The inner loop gathers tests joined by &, the outer one collects the groups joined by /, so &
  // binds tighter: "s2&s4/s8&B2" holds when s2 and s4 do, or when s8 and B2 do.
  bool Condition(PinCondition& condition) {
    for (;;) {
      std::vector<PinTest> all;
      for (;;) {
        PinTest test;
        if (!Test(test)) return false;
        all.push_back(test);
        if (!IsPunct('&')) break;
        Advance();
      }
      condition.anyOf.push_back(std::move(all));
      if (!IsPunct('/')) return true;
      Advance();
    }
  }

  bool Test(PinTest& test) {
    if (token_.kind != TokenKind::Test) return Fail("expected a test");
    switch (token_.letter) {
      case 'T': test.kind = PinTestKind::Rand3; break;
      case 'A': test.kind = PinTestKind::RandA; break;
      case 'B': test.kind = PinTestKind::RandB; break;
      case 'C': test.kind = PinTestKind::RandC; break;
      case 's': test.kind = PinTestKind::Standing; break;
      case 'd': test.kind = PinTestKind::Down; break;
      // Next makes Test tokens from seven letters only, so the one left for this branch is h.
      default: test.kind = PinTestKind::Hit; break;
    }
    bool isPin = test.kind == PinTestKind::Standing || test.kind == PinTestKind::Down || test.kind == PinTestKind::Hit;
    // Pins go up to 10, Rand3 up to 3 and the other draws up to 2, the same ranges PinAction draws
    // from. A test such as A3, which could never hold, is thus reported as an error in the table.
    int high = isPin ? 10 : (test.kind == PinTestKind::Rand3 ? 3 : 2);
    if (token_.number < 1 || token_.number > high) return Fail("test value out of range");
    test.value = static_cast<uint8_t>(token_.number);
    Advance();
    return true;
  }

  // Returns an End token once the text is used up, however often it is called. The dash is looked
  // for first because its bytes are neither digits nor letters and would otherwise come out as
  // separate Punct tokens.
  Token Next() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    start_ = pos_;
    Token t;
    if (pos_ >= text_.size()) return t;
    if (text_.substr(pos_, kNoPin.size()) == kNoPin) {
      pos_ += kNoPin.size();
      t.kind = TokenKind::NoPin;
      t.text = kNoPin;
      return t;
    }
    char c = text_[pos_];
    auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    auto isLetter = [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); };
    if (isDigit(c)) {
      t.kind = TokenKind::Number;
      while (pos_ < text_.size() && isDigit(text_[pos_])) t.number = t.number * 10 + (text_[pos_++] - '0');
      t.text = text_.substr(start_, pos_ - start_);
      return t;
    }
    if (isLetter(c)) {
      while (pos_ < text_.size() && isLetter(text_[pos_])) ++pos_;
      std::string_view letters = text_.substr(start_, pos_ - start_);
      // A single letter makes a test only when a digit follows it directly. So s4 is one Test
      // token, while stop, which also begins with s, is a Word.
      if (letters.size() == 1 && std::string_view("TABCsdh").find(c) != std::string_view::npos && pos_ < text_.size() &&
          isDigit(text_[pos_])) {
        t.kind = TokenKind::Test;
        t.letter = c;
        while (pos_ < text_.size() && isDigit(text_[pos_])) t.number = t.number * 10 + (text_[pos_++] - '0');
        t.text = text_.substr(start_, pos_ - start_);
        return t;
      }
      t.kind = TokenKind::Word;
      t.text = letters;
      return t;
    }
    // Any other byte becomes a token of its own, and the parser fails on it wherever that
    // character is not expected.
    ++pos_;
    t.kind = TokenKind::Punct;
    t.letter = c;
    t.text = text_.substr(start_, 1);
    return t;
  }

  std::string_view text_;
  size_t pos_ = 0, start_ = 0;
  Token token_;
};

bool TestHolds(const PinTest& test, const GameState& game) {
  switch (test.kind) {
    case PinTestKind::Rand3: return game.Rand3 == test.value;
    case PinTestKind::RandA: return game.RandA == test.value;
    case PinTestKind::RandB: return game.RandB == test.value;
    case PinTestKind::RandC: return game.RandC == test.value;
    // Looks at PinDown and not PinHit, so a pin this ball has just hit still counts as standing.
    // In "7; 8 if s7&B1" the first step does not spoil the test in the second.
    case PinTestKind::Standing: return !game.PinDown[test.value];
    case PinTestKind::Down: return game.PinDown[test.value];
    case PinTestKind::Hit: return game.PinHit[test.value];
  }
  return false;
}

// Adds marks and never takes one away. PinDown is not consulted, so a step may mark a pin that is
// already down; ShowPinFall passes over those.
void Fell(uint16_t pins, GameState& game) {
  for (int p = 1; p <= 10; ++p)
    if (pins & (1u << p)) game.PinHit[p] = true;
}

// Reads a single curve or a range: "34" gives 34 to 34, "35-36" gives 35 to 36. A range that runs
// backwards or leaves 26-42, the curves PathOffset has offsets for, is refused. The outputs count
// only when the result is true.
bool ParseCurveRange(std::string_view text, int& first, int& last) {
  auto number = [](std::string_view s, int& v) {
    const std::optional<uint64_t> n = DecimalDigits(s, 2);
    if (n) v = static_cast<int>(*n);
    return n.has_value();
  };
  size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!number(text, first)) return false;
    last = first;
  } else if (!number(text.substr(0, dash), first) || !number(text.substr(dash + 1), last)) {
    return false;
  }
  return first >= 26 && last <= 42 && first <= last;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

struct ParsedTable {
  // Twenty slots let columns 3 to 19 be used as indexes directly; slots 0 to 2 stay empty.
  std::array<PinRow, 20> first, second;  // index by release column
  std::vector<std::string> errors;
};

// The static initialiser parses all 34 rows once, on first use. A bad row adds a message naming
// its ball and column, and the rest are still loaded.
const ParsedTable& Table() {
  static const ParsedTable table = [] {
    ParsedTable t;
    for (int i = 0; i < 17; ++i) {
      int column = kFirstColumn + i;
      std::string error;
      if (!ParsePinRow(kFirstBallRows[i], t.first[column], error))
        t.errors.push_back("first ball, column " + std::to_string(column) + ": " + error);
      if (!ParsePinRow(kSecondBallRows[i], t.second[column], error))
        t.errors.push_back("second ball, column " + std::to_string(column) + ": " + error);
    }
    return t;
  }();
  return table;
}

}  // namespace

// On failure steps may hold what was read before the error, so use it only when the result is
// true.
bool ParsePinSteps(std::string_view text, std::vector<PinStep>& steps, std::string& error) {
  steps.clear();
  StepParser parser(text);
  if (!parser.Steps(steps, ';', {})) {
    error = parser.error;
    return false;
  }
  // Steps returns true at any token that is not a separator, so leftovers must be caught here: "4
  // 7 if B1 8", with its semicolon missing, parses up to B1 and fails on the 8.
  if (!parser.AtEnd()) {
    error = parser.Error("unexpected text");
    return false;
  }
  return true;
}

// Cuts the row at the middle dots and adds the entries in text order. It is all or nothing: an
// error in one entry also drops those already added. An empty text gives an empty row and true.
bool ParsePinRow(std::string_view text, PinRow& row, std::string& error) {
  row.clear();
  while (!text.empty()) {
    size_t dot = text.find(kEntrySeparator);
    std::string_view entryText = Trim(text.substr(0, dot));
    // With no dot left the remaining text becomes empty, which ends the loop after this entry.
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + kEntrySeparator.size());
    // The first colon closes the curve range; later ones, as in "if T2: 10, stop", belong to the
    // steps.
    size_t colon = entryText.find(':');
    PinEntry entry;
    if (colon == std::string_view::npos ||
        !ParseCurveRange(Trim(entryText.substr(0, colon)), entry.firstCurve, entry.lastCurve)) {
      error = "bad curve range in \"" + std::string(entryText) + "\"";
      row.clear();
      return false;
    }
    if (!ParsePinSteps(entryText.substr(colon + 1), entry.steps, error)) {
      error = "curve " + std::to_string(entry.firstCurve) + ": " + error;
      row.clear();
      return false;
    }
    row.push_back(std::move(entry));
  }
  return true;
}

bool ConditionHolds(const PinCondition& condition, const GameState& game) {
  // A step written without a condition has no groups, and it applies every time it is reached.
  if (condition.anyOf.empty()) return true;
  for (const auto& all : condition.anyOf) {
    bool holds = true;
    for (const PinTest& test : all) holds = holds && TestHolds(test, game);
    if (holds) return true;
  }
  return false;
}

// Returns true when a stop ended the run. Each condition is checked as its step is reached, so the
// order of steps matters: in "2 if s1&C1; 4 if h2&A2" the 4 can fall only if the 2 has been marked
// by then.
bool RunPinSteps(const std::vector<PinStep>& steps, GameState& game) {
  for (const PinStep& step : steps) {
    bool holds = ConditionHolds(step.when, game);
    switch (step.kind) {
      case PinStepKind::Fell:
        if (holds) Fell(step.pins, game);
        break;
      case PinStepKind::StopIf:
        if (holds) return true;
        break;
      case PinStepKind::IfThenStop:
        if (holds) {
          // The result of the body is not needed, since the run ends here either way.
          RunPinSteps(step.body, game);
          return true;
        }
        break;
      case PinStepKind::IfThen:
        // A stop inside a bracketed body also ends the list around it, so it is passed up;
        // otherwise the run goes on with the next step.
        if (holds && RunPinSteps(step.body, game)) return true;
        break;
    }
  }
  return false;
}

// Any ball number other than 2 reads the first-ball table. A column outside the table gives a
// shared empty row, so callers can loop over the result without a check of their own.
const PinRow& PinTableRow(int ball, int column) {
  static const PinRow empty;
  if (column < kFirstColumn || column > kLastColumn) return empty;
  const ParsedTable& t = Table();
  return ball == 2 ? t.second[column] : t.first[column];
}

// Takes the first entry whose range includes the curve. The pointer leads into the static table,
// so it stays valid and must not be freed. Null is an ordinary answer: column 3 has no entry for
// curve 34, and ApplyPinRule then marks no pins.
const PinEntry* FindPinEntry(int ball, int column, int curve) {
  for (const PinEntry& entry : PinTableRow(ball, column))
    if (curve >= entry.firstCurve && curve <= entry.lastCurve) return &entry;
  return nullptr;
}

// Parses the tables if nothing has done so yet; an empty list means that every row was read.
const std::vector<std::string>& PinTableErrors() { return Table().errors; }

}  // namespace lnr
