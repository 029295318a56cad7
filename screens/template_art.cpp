// The art of every template, as pictures: each row is a text at its row and column and a
// colour string of palette letters (template_canvas.cpp: k black, K dark grey, y yellow,
// n brown, r red, R light red, b blue, B light blue, w white, all on light grey; L lane
// black on brown, P pin white on brown, x black, W white on blue, U blue).
#include "screens/template_art.h"

#include <array>
#include <iterator>

#include "door/local/version.h"

namespace lnr {

namespace {

// The pictures keep the layout they are drawn in.
// clang-format off
// ---- Pieces of the game and main screens ----

constexpr TemplatePaint kLane[] = {
    {1, 1, "╔═══════════════════╗", "k"},
    {2, 1, "║   o   o   o   o   ║", "kxLLPLLLPLLLPLLLPLLxk"},
    {3, 1, "║     o   o   o     ║", "kxLLLLPLLLPLLLPLLLLxk"},
    {4, 1, "║       o   o       ║", "kxLLLLLLPLLLPLLLLLLxk"},
    {5, 1, "║         o         ║", "kxLLLLLLLLPLLLLLLLLxk"},
    {6, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {7, 1, "║   ^  ^  ^  ^  ^   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {8, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {9, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {10, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {11, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {12, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {13, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {14, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {15, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {16, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {17, 1, "║         ^         ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {18, 1, "║      ^     ^      ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {19, 1, "║   ^           ^   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {20, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {21, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {22, 1, "║                   ║", "kxLLLLLLLLLLLLLLLLLxk"},
    {23, 1, "╚═══════════════════╝", "k"},
};

// Takes columns 22 to 80 on rows 1 to 6, right of the lane's 21 columns. Twelve boxes follow each
// other every four columns from column 24, then comes the wider total box. Box n has its left edge
// at column 20 + 4n, and the digit of frame n stands at 22 + 4n: frame 3 has its edge at 32 and
// its digit at 34. The 10 takes columns 61 and 62 and so has two y in the colours. Boxes 11 and 12
// lie under the word Frame. Scores written over this picture depend on the same columns.
constexpr TemplatePaint kScorecard[] = {
    {1, 22, "    1   2   3   4   5   6   7   8   9  10  Frame   Total   ", "kkkkykkkykkkykkkykkkykkkykkkykkkykkkykkyykkkkkkkkkkkkkkkkkk"},
    {2, 22, "  ┌───┬───┬───┬───┬───┬───┬───┬───┬───┬───┬───┬───┬─────┐  ", "k"},
    {3, 22, "  │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │     │  ", "k"},
    {4, 22, "  │ └─┤ └─┤ └─┤ └─┤ └─┤ └─┤ └─┤ └─┤ └─┤ └─┤ └─┤ └─┤     │  ", "k"},
    {5, 22, "  │   │   │   │   │   │   │   │   │   │   │   │   │     │  ", "k"},
    {6, 22, "  └───┴───┴───┴───┴───┴───┴───┴───┴───┴───┴───┴───┴─────┘  ", "k"},
};

// Takes rows 7 to 11, columns 22 to 80. The white field on row 9 is 17 cells wide, columns 26 to
// 42. Its middle is column 34, where the frame has its tick above and below, with eight cells to
// each side. The colour strings count characters, not bytes: a box line takes three bytes in UTF-8
// but one letter here. Right of column 43, rows 8 to 10 are blank, and kMenuEntries is laid there.
constexpr TemplatePaint kCurveBar[] = {
    {7, 22, " Left ─ Straight ─ Right                                   ", "kbbbbkrkbbbbbbbbkrkbbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {8, 22, "   ┌────────┬────────┐                                     ", "k"},
    {9, 22, "   │                 │                                     ", "kkkkwwwwwwwwwwwwwwwwwkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {10, 22, "   └────────┴────────┘                                     ", "k"},
    {11, 22, "───────── Curve ───────────────────────────────────────────", "kkkkkkkkkkbbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
};

// The empty frame for rows 12 to 23. Its side lines stand at columns 24 and 79, which leaves rows
// 13 to 21 and columns 25 to 78 free. The player panels, the standings menu and the statistics
// frame keep to that space, so they can replace each other without breaking the frame. The blank
// margins and the blank row 23 belong to the part, so together with the lane, scorecard and curve
// bar it covers 23 rows of 80 columns.
constexpr TemplatePaint kPanelBox[] = {
    {12, 22, "  ┌──────────────────────────────────────────────────────┐ ", "k"},
    {13, 22, "  │                                                      │ ", "k"},
    {14, 22, "  │                                                      │ ", "k"},
    {15, 22, "  │                                                      │ ", "k"},
    {16, 22, "  │                                                      │ ", "k"},
    {17, 22, "  │                                                      │ ", "k"},
    {18, 22, "  │                                                      │ ", "k"},
    {19, 22, "  │                                                      │ ", "k"},
    {20, 22, "  │                                                      │ ", "k"},
    {21, 22, "  │                                                      │ ", "k"},
    {22, 22, "  └──────────────────────────────────────────────────────┘ ", "k"},
    {23, 22, "                                                           ", "k"},
};

// Keys on the left and the player's figures on the right, in columns 26 to 78 inside kPanelBox.
// The labels begin at column 53. From Time Remaining down the colons stand at column 68, which
// leaves columns 69 to 78, ten characters, blank for a value. The y letters mark the keys to
// press, so moving or renaming a key means moving its letters in the colour string too.
constexpr TemplatePaint kPlayerPanelCurve[] = {
    {13, 26, "[H]   - Help on GamePlay   ┌───────────────────────┐ ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {14, 26, "[SPACE] Start/Stop Curve   │  Player Information   │ ", "kyyyyykkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbkkkkk"},
    {15, 26, "[4-6] - Ball Left/Right    └───────────────────────┘ ", "kyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {16, 26, "[C]   - Comments ON/OFF    Name:                     ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {17, 26, "[R]   - Redraw Screen      Time Remaining :          ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {18, 26, "[V]   - View your Stats    Your High game :          ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {19, 26, "[Q]   - Quit game          Your Average   :          ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {20, 26, "                           Strikes        :          ", "k"},
    {21, 26, "                           Spares         :          ", "k"},
};

// The panel with the extra line for [5]. That line pushes [4-6] and the keys after it one row
// down: Quit stands on row 20 here and on row 19 in kPlayerPanelCurve. The right half has the same
// labels on the same rows in both panels, Name on 16 to Spares on 21, so figures can be placed
// without asking which panel is shown. Keep the two halves that way when a line is added.
constexpr TemplatePaint kPlayerPanelStraight[] = {
    {13, 26, "[H]   - Help on GamePlay   ┌───────────────────────┐ ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {14, 26, "[SPACE] Start/Stop Curve   │  Player Information   │ ", "kyyyyykkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbkkkkk"},
    {15, 26, "[5]   - Straight Ball      └───────────────────────┘ ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {16, 26, "[4-6] - Ball Left/Right    Name:                     ", "kyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {17, 26, "[C]   - Comments ON/OFF    Time Remaining :          ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {18, 26, "[R]   - Redraw Screen      Your High game :          ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {19, 26, "[V]   - View your Stats    Your Average   :          ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {20, 26, "[Q]   - Quit game          Strikes        :          ", "kykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {21, 26, "                           Spares         :          ", "k"},
};

// Begins at column 44, the first one right of the curve bar's box, and ends at column 80, so on
// the main screens it covers only blank cells of kCurveBar. The key letters stand at columns 50
// and 65, each under a y in the colours.
constexpr TemplatePaint kMenuEntries[] = {
    {8, 44, "     ───══ Make Selection ══───      ", "kkkkkrrrnRbbbbbbbbbbbbbbbbRnrrrkkkkkk"},
    {9, 44, "     [S]tart Game   [H]igh Scores    ", "kkkkkkykkkkkkkkkkkkkkykkkkkkkkkkkkkkk"},
    {10, 44, "     [I]nstructions [Q]uit           ", "kkkkkkykkkkkkkkkkkkkkykkkkkkkkkkkkkkk"},
};

// Fills the same rows 12 to 23 and columns 22 to 80 as kPanelBox, with the frame lines in the same
// places, so it can stand in that part's position on the main screens. The x cells make a shadow
// for the inner box: column 78 from row 15 to row 20, and row 21 from column 27 to column 78. It
// starts one row below and one column right of the box's corner. If the box is moved, the x
// letters have to move with it.
constexpr TemplatePaint kTitleBox[] = {
    {12, 22, "  ┌──────────────────────────────────────────────────────┐ ", "k"},
    {13, 22, "  │             Orvanta Software Presents:               │ ", "k"},
    {14, 22, "  │ ╔══════════════════════════════════════════════════╗ │ ", "kkkkkkrnykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkynrkkkkk"},
    {15, 22, "  │ ║ ║       ╔╗ ║     ╔═╗     ║   ║       ╔═╗         ║ │ ", "kkkkkkbbbkbbbkbbbbkbbbkbbbkbbbkbbbkbbbkbbbkbbbkkkkkkkkkkxkk"},
    {16, 22, "  │ ║ ║   ══╗ ║╚╗║ ╔═╗ ║ ║ ╔═╗ ║   ║   ╔═╗ ║ ║ ▄███▄   ║ │ ", "kkkkkkbbbkbbbkbbbbkbbbkbbbkbbbkbbbkbbbkbbbkbbbkbbbbbkkkkxkk"},
    {17, 22, "  │ ║ ║   ╔═╣ ║ ║║ ╠═╝ ╠╦╝ ║ ║ ║   ║   ╠═╝ ╠╦╝ █▓▓██   ║ │ ", "kkkkkkbbbkbbbkbbbbkbbbkbbbkbbbkbbbkbbbkbbbkbbbkbbbbbkkkkxkk"},
    {18, 22, "  │ ║ ╚══ ╚═╩ ║ ╚╝ ╚══ ║╚╗ ╚═╝ ╚══ ╚══ ╚══ ║╚╗ ▀███▀   ║ │ ", "kkkkkkbbbkbbbkbbbbkbbbkbbbkbbbkbbbkbbbkbbbkbbbkbbbbbkkkkxkk"},
    {19, 22, "  │ ║                                                  ║ │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkxkk"},
    {20, 22, "  │ ╚══════════════════════════════════════════════════╝ │ ", "kkkkkkrnykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkynrkkxkk"},
    {21, 22, "  │                                                      │ ", "kkkkkxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxkk"},
    {22, 22, "  └──────────────────────────────────────────────────────┘ ", "k"},
    {23, 22, "                                                           ", "k"},
};

// Laid over kTitleBox, so its positions depend on that picture. The caption begins at column 38,
// where the one beneath it begins, and is one character longer, 27 against 26; a shorter text
// would leave the end of the old one showing. The two blue cells on row 17 fall on columns 70 and
// 71, the shaded pair in the middle of the ball. The version tag replaces part of the inner box's
// bottom line. Its single colour letter goes with a tag of any length.
constexpr TemplatePaint kTitleOverlay[] = {
    {13, 38, "Quilmore Software Presents:", "w"},
    {17, 70, "  ", "U"},
    {20, 65, "[" LNR_VERSION_TAG "]", "W"},
};

// ---- Other screens ----

constexpr TemplatePaint kHelpScreen[] = {
    {1, 5, "┌───────────────────═══╡ LaNeRoLLeR HeLP MeNu ╞═══───────────────────┐", "kkkkkkkkkkkkkkkkkkkkrnykbbbbbbbbbbbbbbbbbbbbbbkynrkkkkkkkkkkkkkkkkkkkk"},
    {2, 5, "│Options:  Definitions of Options                                    │ ", "kbbbbbbbbkkbbbbbbbbbbbbbbbbbbbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {3, 5, "│[Space] - Press SPACEBAR Once to start the curve...                 │ ", "kkyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {4, 5, "│          Press SPACEBAR a SECOND TIME STOPS CURVE indicator and    │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {5, 5, "│          rolls ball with Left or Right Curve from centerline.      │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {6, 5, "│[ 4-6 ] - Your NUMERIC KEYPAD MUST BE ON so you may use 4 and 6 to  │ ", "kkyyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {7, 5, "│          position where you want to start your ball to roll.       │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {8, 5, "│[ 5 ]    If the sysop has enabled STRAIGHT BALL  5 will roll the    │ ", "kkyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {9, 5, "│          ball straight from the selected position.                 │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {10, 5, "│[ C ]  - Turns COMMENTS ON/OFF. Off may speed game play slightly.   │ ", "kkyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {11, 5, "│[ R ]  - REDRAWS SCREEN in case screen is corrupt due to line       │ ", "kkyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {12, 5, "│          noise or whatever distorts the screen.                    │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {13, 5, "│[ V ]  - This option pops up the VIEW player STATistics and more    │ ", "kkyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {14, 5, "│          catagories.                                               │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {15, 5, "│[ Q ]  - QUITS the GAME and current score is saved at the point     │ ", "kkyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {16, 5, "│          you are in the game.                                      │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {17, 5, "│                                                                    │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {18, 5, "│  Hint:                                                             │ ", "kkkrrrrrkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {19, 5, "│  [?]                                                               │ ", "kkkkykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {20, 5, "│                                                                    │ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {21, 5, "└─────────────────────────[X] to Exit Help───────────────────────────┘ ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx"},
    {22, 7, "                                                                     ", "x"},
};

// Rows 6 to 12 with five blank rows, 7 to 11, for the text. The blanks are part of the picture:
// they wipe what stood there before. The recipe does not clear the screen, so what lies around the
// box stays.
constexpr TemplatePaint kMessageBox[] = {
    {6, 18, "┌───────────────────────────────────────────────┐", "k"},
    {7, 18, "│                                               │", "k"},
    {8, 18, "│                                               │", "k"},
    {9, 18, "│                                               │", "k"},
    {10, 18, "│                                               │", "k"},
    {11, 18, "│                                               │", "k"},
    {12, 18, "└───────────────────────────────────────────────┘", "k"},
};

// Ten pins in rows of four, three, two and one stand at the right, in columns 68 to 74. P and L
// alternate in the colours: P under each o and L under the gaps, so the deck is brown throughout
// and not only behind the pins. A pin that is moved needs its P moved with it, or it is drawn in
// the lane's black. Rows 4 to 10 left of the deck are free for text.
constexpr TemplatePaint kScoreboardFrame[] = {
    {3, 1, "┌────────────────────────═══ LaNeRoLLeR ScOReBOaRD ═══─────────────────────────┐", "kkkkkkkkkkkkkkkkkkkkkkknbbbBbbbbbbbbbbbbbbbbbbbbbbbBbbbnkkkkkkkkkkkkkkkkkkkkkkkk"},
    {4, 1, "│                                                                 ┌───────┐    │", "k"},
    {5, 1, "│                                                                 │o o o o│    │", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkPLPLPLPkkkkkk"},
    {6, 1, "│                                                                 │ o o o │    │", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkLPLPLPLkkkkkk"},
    {7, 1, "│                                                                 │  o o  │    │", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkLLPLPLLkkkkkk"},
    {8, 1, "│                                                                 │   o   │    │", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkLLLPLLLkkkkkk"},
    {9, 1, "│                                                                 └───────┘    │", "k"},
    {10, 1, "│                                                                              │", "k"},
    {11, 1, "└──────────────────────────────────────────────────────────────────────────────┘", "k"},
};

// Fits the free space of kPanelBox exactly, rows 13 to 21 and columns 25 to 78. The fifteen empty
// brackets, eight on the left and seven on the right, leave one cell each for a key, at column 27
// or column 49; the text beside them is blank as well. The last place on the right is the exit
// key, already filled in. The large pin at the right is made of block characters in white, with a
// red band on row 17.
constexpr TemplatePaint kStandingsMenu[] = {
    {13, 25, "       ──═══ LaNeRoLLeR ScOReBOaRD ═══──              ", "kkkkkkknbbbBkkkkkkkkkkkkkkkkkkkkkkkBbbbnnnnnnnkkkkkkkk"},
    {14, 25, " [ ]                   [ ]                   ▄█▄      ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {15, 25, " [ ]                   [ ]                  ▐███▌     ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {16, 25, " [ ]                   [ ]                   ▀█▀      ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {17, 25, " [ ]                   [ ]                   ███      ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkrrrkkkkkk"},
    {18, 25, " [ ]                   [ ]                  ▄███▄     ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {19, 25, " [ ]                   [ ]                 ▐█████▌    ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {20, 25, " [ ]                   [ ]                 ▐█████▌    ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {21, 25, " [ ]                   [X] to EXIT          ▀███▀     ", "kkkkkkkkkkkkkkkkkkkkkkkkykkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
};

// The same space and the same large pin as kStandingsMenu, cell for cell, but the left part is
// blank for the figures. Because the blanks are painted, this frame also wipes the menu's brackets
// when it follows that menu. The exit key stands four columns further right, its X at column 53
// instead of 49.
constexpr TemplatePaint kStatisticsFrame[] = {
    {13, 25, "           ─═══ View Your Stats ═══─                  ", "kkkkkkkkkkkrnnnbbbbbbbbbbbbbbbbbnnnrkkkkkkkkkkkkkkkkkk"},
    {14, 25, "                                             ▄█▄      ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {15, 25, "                                            ▐███▌     ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {16, 25, "                                             ▀█▀      ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {17, 25, "                                             ███      ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkrrrkkkkkk"},
    {18, 25, "                                            ▄███▄     ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {19, 25, "                                           ▐█████▌    ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {20, 25, "                                           ▐█████▌    ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwwwwwwwwkkk"},
    {21, 25, "                           [X] to EXIT      ▀███▀     ", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkykkkkkkkkkkkkkwwwwwwwwwkkk"},
};

// Takes the same rows 3 to 11 as kScoreboardFrame, but its recipe clears the screen first. It
// holds two boxes of one free line each, row 5 and row 8, in columns 6 to 77. Row 10 stays blank
// inside the outer frame.
constexpr TemplatePaint kHighScoreFrame[] = {
    {3, 1, "┌─────────────────────────═══ LaNeRoLLeR High Scores ═══───────────────────────┐", "kkkkkkkkkkkkkkkkkkkkkkkkkkbbBkbbbbbbbbbbbbbbbbbbbbbbkBbbkkkkkkkkkkkkkkkkkkkkkkkk"},
    {4, 1, "│   ┌────────────────────────────────────────────────────────────────────────┐ │", "k"},
    {5, 1, "│   │                                                                        │ │", "k"},
    {6, 1, "│   └────────────────────────────────────────────────────────────────────────┘ │", "k"},
    {7, 1, "│   ┌────────────────────────────────────────────────────────────────────────┐ │", "k"},
    {8, 1, "│   │                                                                        │ │", "k"},
    {9, 1, "│   └────────────────────────────────────────────────────────────────────────┘ │", "k"},
    {10, 1, "│                                                                              │", "k"},
    {11, 1, "└──────────────────────────────────────────────────────────────────────────────┘", "k"},
};

// Its outline falls on the frame of kPanelBox, rows 12 to 22 and columns 24 to 79, so it replaces
// that box without leaving pieces of it. The grid has ten cells to a row, on rows 16, 18 and 20.
// Each cell is two characters wide and they repeat every three columns: cell n of a row begins at
// 27 + 3(n - 1), so the seventh is at 45 and 46. The legend's two X differ only in colour, dark
// grey for played and white for not played. The shaded pair after "Day to play:" is at columns 72
// and 73.
constexpr TemplatePaint kMakeUpCalendar[] = {
    {12, 24, "┌─────── Make-Up Days for Month of: ───────────────────┐", "kkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbkkkkkkkkkkkkkkkkkkkkk"},
    {13, 24, "│  X = Day played     X = Day not played               │", "kkkKkkkkkkkkkkkkkkkkkkwkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    {14, 24, "│                                 ┌─────────────────┐  │", "k"},
    {15, 24, "│ ┌──┬──┬──┬──┬──┬──┬──┬──┬──┬──┐ │   Press [M] to  │  │", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkykkkkkkkkkk"},
    {16, 24, "│ │  │  │  │  │  │  │  │  │  │  │ │  make up a day, │  │", "k"},
    {17, 24, "│ ├──┼──┼──┼──┼──┼──┼──┼──┼──┼──┤ │  or [Q] to quit │  │", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkykkkkkkkkkkkkkk"},
    {18, 24, "│ │  │  │  │  │  │  │  │  │  │  │ │                 │  │", "k"},
    {19, 24, "│ ├──┼──┼──┼──┼──┼──┼──┼──┼──┼──┤ │ Day to play:▒▒  │  │", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwwkkkkkk"},
    {20, 24, "│ │  │  │  │  │  │  │  │  │  │  │ └─────────────────┘  │", "k"},
    {21, 24, "│ └──┴──┴──┴──┴──┴──┴──┴──┴──┴──┘                      │", "k"},
    {22, 24, "└──────────────────────────────────────────────────────┘", "k"},
};

// Columns 17 to 59, 43 cells on each row. The top row reaches that width with a version tag of
// five characters: 24 before it, 5 for the tag and 14 after it. Its colour string has 43 letters,
// so a longer or shorter tag needs the line characters and the colours adjusted. Row 6 is the free
// line of the inner box; rows 3, 4 and 8 to 11 are blank too.
constexpr TemplatePaint kClosingFrame[] = {
    {2, 17, "╔══════════╡ LaNeRoLLeR " LNR_VERSION_TAG " ╞═══════════╗", "kkkkkkkkkrnkkbbbbbbbbbbkkkkkkkknrkkkkkkkkkk"},
    {3, 17, "║                                         ║", "k"},
    {4, 17, "║                                         ║", "k"},
    {5, 17, "║ ┌──────────────────────────────────────┐║", "k"},
    {6, 17, "║ │                                      │║", "k"},
    {7, 17, "║ └──────────────────────────────────────┘║", "k"},
    {8, 17, "║                                         ║", "k"},
    {9, 17, "║                                         ║", "k"},
    {10, 17, "║                                         ║", "k"},
    {11, 17, "║                                         ║", "k"},
    {12, 17, "║   SIMPLY the BEST Bowling Game EVER!    ║", "kkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkkkkk"},
    {13, 17, "║                                         ║", "k"},
    {14, 17, "║                 o o o o                 ║", "kkkkkkkkkkkkkkkkkkPLPLPLPkkkkkkkkkkkkkkkkkk"},
    {15, 17, "║                  o o o                  ║", "kkkkkkkkkkkkkkkkkkLPLPLPLkkkkkkkkkkkkkkkkkk"},
    {16, 17, "║                   o o                   ║", "kkkkkkkkkkkkkkkkkkLLPLPLLkkkkkkkkkkkkkkkkkk"},
    {17, 17, "║                    o                    ║", "kkkkkkkkkkkkkkkkkkLLLPLLLkkkkkkkkkkkkkkkkkk"},
    {18, 17, "║                                         ║", "k"},
    {19, 17, "╚═════════════════════════════════════════╝", "k"},
};

using Parts = std::array<std::span<const TemplatePaint>, 6>;

// One template as data: which parts to paint, in which order, and what to do before and after.
// BuildTemplateCanvas is the only reader here, so a new screen made of existing parts needs a new
// id and a row in kRecipes, but no new code.
struct TemplateRecipe {
  TemplateId id;
  // Only handed on to the caller; the canvas itself is painted the same way in both cases. False
  // for the parts that are laid over a screen already standing, since clearing would remove what
  // is around them.
  bool clearScreen;  // a full screen starts from a cleared screen
  // Lets both pin styles share one picture. GameScreen and GameScreenPinOne list the same five
  // parts and differ only here.
  bool pinStyleOne;  // pins drawn as CP437 173 instead of "o"
  // Painted from first to last, so a part that lies over another must come after it, as
  // kTitleOverlay after kTitleBox. Places not named in a recipe are empty spans and paint nothing;
  // the longest recipes use five of the six.
  Parts parts;
};

// The game screens list the lane, scorecard, curve bar, panel box and then a player panel, whose
// text goes into the box. The main screens put the menu entries and title box there instead. The
// overlay is its own template, to be drawn over a main screen, while MenuBox includes it. The
// panels exist alone as well, so one can be redrawn without the whole screen. The order of the
// rows does not matter to the search.
constexpr TemplateRecipe kRecipes[] = {
    {TemplateId::GameScreen, true, false,
     {kLane, kScorecard, kCurveBar, kPanelBox, kPlayerPanelCurve}},
    {TemplateId::GameScreenStraight, true, false,
     {kLane, kScorecard, kCurveBar, kPanelBox, kPlayerPanelStraight}},
    {TemplateId::GameScreenPinOne, true, true,
     {kLane, kScorecard, kCurveBar, kPanelBox, kPlayerPanelCurve}},
    {TemplateId::GameScreenStraightPinOne, true, true,
     {kLane, kScorecard, kCurveBar, kPanelBox, kPlayerPanelStraight}},
    {TemplateId::MainScreen, true, false, {kLane, kScorecard, kCurveBar, kMenuEntries, kTitleBox}},
    {TemplateId::MainScreenPinOne, true, true,
     {kLane, kScorecard, kCurveBar, kMenuEntries, kTitleBox}},
    {TemplateId::TitleOverlay, false, false, {kTitleOverlay}},
    {TemplateId::MenuBox, false, false, {kMenuEntries, kTitleBox, kTitleOverlay}},
    {TemplateId::ScorecardOnly, false, false, {kScorecard}},
    {TemplateId::PlayerPanel, false, false, {kPlayerPanelCurve}},
    {TemplateId::PlayerPanelStraight, false, false, {kPlayerPanelStraight}},
    {TemplateId::HelpScreen, false, false, {kHelpScreen}},
    {TemplateId::MessageBox, false, false, {kMessageBox}},
    {TemplateId::ScoreboardFrame, false, false, {kScoreboardFrame}},
    {TemplateId::StandingsMenu, false, false, {kStandingsMenu}},
    {TemplateId::HighScoreFrame, true, false, {kHighScoreFrame}},
    {TemplateId::StatisticsFrame, false, false, {kStatisticsFrame}},
    {TemplateId::MakeUpCalendar, false, false, {kMakeUpCalendar}},
    {TemplateId::ClosingFrame, true, false, {kClosingFrame}},
};
// Compares the numbers only. An id given twice while another is left out would still compile; the
// search then takes the first of the two, and the one left out ends in the error at the bottom of
// BuildTemplateCanvas.
static_assert(std::size(kRecipes) == kTemplateCount, "one recipe per template");
// clang-format on

}  // namespace

// Paints the recipe for id onto a fresh canvas and returns it. clearScreen is set on every path;
// errors is only added to, never emptied, so one list can collect the messages of several
// templates.
TemplateCanvas BuildTemplateCanvas(TemplateId id, bool& clearScreen, std::vector<std::string>& errors) {
  TemplateCanvas canvas;
  // Gives the caller a defined value even when no recipe matches.
  clearScreen = false;
  for (const auto& recipe : kRecipes) {
    if (recipe.id != id) continue;
    clearScreen = recipe.clearScreen;
    // A span is only a view, so taking it by value copies no art. The same errors list goes to
    // each part, and painting continues with the next part after messages have been added.
    for (auto part : recipe.parts) PaintCanvas(canvas, part, errors);
    // Done after all parts are on the canvas, so that no later part can paint the plain pin back
    // over the changed one.
    if (recipe.pinStyleOne) SetPinGlyph(canvas, kPinStyleOneGlyph);
    return canvas;
  }
  // Reached only when the loop found no recipe. The number in the message is the enum's value, and
  // the caller gets a canvas with nothing painted on it.
  errors.push_back("no recipe for template " + std::to_string(static_cast<int>(id)));
  return canvas;
}

}  // namespace lnr
