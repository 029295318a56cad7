#include "game/commentary.h"

#include <algorithm>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "players/player_file.h"
#include "players/speed_files.h"

namespace lnr {

namespace {

// One wording: the text of slots 1-4; "@" stands for the player's name, "" is a blank slot
// (in the frame lines: a slot they leave as it is).
using Wording = std::array<std::string_view, kCommentSlots>;

struct CommentRow {
  CommentSituation situation;
  Wording odd, even;
};

// Each row: the odd wording, then the even one on its own line.
// clang-format off
constexpr CommentRow kComments[] = {
    // First ball: strike, previous frame not a strike
    {CommentSituation::StrikeFirst, {"S T R I K E !!", "Nice shot @", "", ""},
     {"A DOOZER!!", "Nice @", "", ""}},
    // First ball: strike, previous frame a strike, the one before not
    {CommentSituation::StrikeSecondInRow, {"S T R I K E !!", "That makes two in a row", "Do you play in a league?", ""},
     {"S T R I K E !!", "TWO DOOZERS! Great!", "You should turn Pro!!", ""}},
    // First ball: strike, previous two frames strikes
    {CommentSituation::StrikeThirdInRow, {"S T R I K E !!", "That makes three in a row", "  You should turn Pro!!", ""},
     {"S T R I K E !!", "THREE DOOZERS! Great!", "You should turn Pro!!", ""}},
    // First ball: no pins, ball went into a gutter
    {CommentSituation::GutterBall, {"Aaawww... gutter ball!", "Geez @,", "you can do better!", ""},
     {"Hey", "@", "Open your eyes when", "ya throw that thang."}},
    // First ball: no pins, no gutter
    {CommentSituation::MissedAll, {"Missed them all huh??", "Maybe you should try a", "lighter ball!", ""},
     {"WOW!", "Is it true?", "Do you really clean", "gutters for a living?"}},
    // First ball: 1 pin
    {CommentSituation::OnePin, {"Only one pin! Aaawww...", "Must have slipped off", "your thumb, huh? ", ""},
     {"Only got one? Well,", "the sun was in your", "eyes? Yeah right...", "First time here ??"}},
    // First ball: 2 pins
    {CommentSituation::TwoPins, {"Well, at least you got", "more than one pin. Come", "on, knock the rest down!", ""},
     {"At least your getting", "better by peckin more", "than one pin. Come on", "knock the rest down! "}},
    // First ball: 3 pins
    {CommentSituation::ThreePins, {"Better check your ball or", "dry your hands better!...", "Where is that chalk bag?", ""},
     {"Hope someone has a", "video camera. 10 grand", "for this funny video..", "Concentrate Grasshopper!"}},
    // First ball: 4 pins
    {CommentSituation::FourPins, {"You got 4 out of 10. See", "if you can do better on", "the next roll.", ""},
     {"Your gettin there.......", "You got 4 out of 10. See", "if you can do better on", "the next roll."}},
    // First ball: 5 pins
    {CommentSituation::FivePins, {"OK you got half of them", "down. Do that again for", "to make the spare!", ""},
     {"Only 5 pins?", "Maybe using your other", "hand will help. <snicker>", ""}},
    // First ball: 6 or 7 pins
    {CommentSituation::SixOrSeven, {"Good shot @", "Just had tough luck", "on the pin action!", ""},
     {"Good shot @", "Just wasn't holding", "your mouth right!", ""}},
    // First ball: 8 pins, 7 and 10 standing (sets `SevenTenLeft`)
    {CommentSituation::SevenTenSplit, {"Owwwww! the 7 - 10 Split!", "Gonna need foo-foo dust and", "mirrors to make this one!", ""},
     {"Owwwww! the 7 - 10 Split!", "Cross dem toes and fingers", "Gonna need foo-foo dust and", "mirrors to make this one!"}},
    // First ball: 8 pins, standing pair 8-10, 7-9, 6-7 or 4-10 (sets `ToughSplitLeft`)
    {CommentSituation::ToughSplit, {"Tough split - But not", "impossible for  the", "awesome @", ""},
     {"Ouch! Tough split,", "but you've been", "practicing.. right?", ""}},
    // First ball: 8 pins, any other pair standing
    {CommentSituation::EightOther, {"Good shot @", "Just not enough rotation", "on the ball I guess...", ""},
     {"Maybe wiping up that", "slobber by your feet", "will help ya...", "Heh heh heh heh..."}},
    // First ball: 9 pins, the 7 standing
    {CommentSituation::NineSevenStanding, {"All right... Who nailed", "that 7 pin to the floor", "back there?", ""},
     {"Did you see that!!!!", "The pinsetter set", "that 7 pin back back up", "NOT!"}},
    // First ball: 9 pins, the 10 standing
    {CommentSituation::NineTenStanding, {"Ok...Somebody check for", "glue on the bottom of", "that 10 pin!", ""},
     {"Ya want my shotgun to", "kill that 10 pin??", "", ""}},
    // First ball: 9 pins, another pin standing
    {CommentSituation::NineOther, {"Ooohhh...I thought you had", "that one for sure.. Tough", "luck @", ""},
     {"Tough luck @", "By the way, did you know", "You have a snotbubble", "hangin on your nose? Yuk!"}},
    // Second ball: spare after a first ball of 0
    {CommentSituation::SpareAfterZero, {"Shoot @", "should have done that on", "the first roll. Good shot!", ""},
     {"Shoot @", "Was that luck or can you do", "that gain?", ""}},
    // Second ball: spare after a first ball of 2, 3 or 4
    {CommentSituation::SpareAfterTwoToFour, {"Super shot @", "Nice pickup!", "", ""},
     {"ALRIGHT! @", "Really nice pickup there!", "", ""}},
    // Second ball: spare after a first ball of 5
    {CommentSituation::SpareAfterFive, {"Alright @", "I knew you could get the", "other half of them!", ""},
     {"Good shot @", "", "", ""}},
    // Second ball: spare after a first ball of 6
    {CommentSituation::SpareAfterSix, {"Pretty nice spare shot,", "but I say it was just a", "lucky roll!", ""},
     {"Nice Spare!", "Why ain't ya doing that", "every time?", ""}},
    // Second ball: spare after a first ball of 7
    {CommentSituation::SpareAfterSeven, {"Lucky shot @", "But it DID look like you", "knew what you were doing!", ""},
     {"Great shot @", "...and Dewey said you ", "couldn't bowl!", ""}},
    // Second ball: spare after an 8 that left no split
    {CommentSituation::SpareAfterEight, {"Nice spare @", "But you only had two", "pins to worry about!", ""},
     {"Nice spare @", "Don't get nervous but...", "everyones watching", ""}},
    // Second ball: spare with `SevenTenLeft` (the 7-10 converted)
    {CommentSituation::SpareSevenTen, {"Incredible shot! Whoa!", "How did you do that? ", "I want to see a replay!", ""},
     {"Choke... Choke...", "<cola spewin out my nose>", "<Gasping> Great shot! ", ""}},
    // Second ball: spare with `ToughSplitLeft` (a tough split converted)
    {CommentSituation::SpareToughSplit, {"Whooaa!... What a shot!!", "Nice spare @", "You've been practicing!", ""},
     {"What a shot!!", "", "", ""}},
    // Second ball: spare after a first ball of 9
    {CommentSituation::SpareAfterNine, {"Easy Pickup, Easy Pickup", "", "", ""},
     {"That's the way!", "", "", ""}},
    // Second ball: spare after a first ball of 1
    {CommentSituation::SpareAfterOne, {"", "", "", ""},
     {"", "", "", ""}},
    // Second ball: no spare, `SevenTenLeft` set (8 or 9 down)
    {CommentSituation::MissSevenTen, {"Too bad @", "I told you to use the", "foo-foo dust and mirrors!", ""},
     {"Too bad @", "Ya gotta at least try to", "knock em down... Jeepers...", ""}},
    // Second ball: no spare, 9 down in the frame
    {CommentSituation::MissNineDown, {"Left that one pin.", "Now don't that just", "make you mad?", ""},
     {"One pin huh...", "Maybe you need lessons?", "HEH HEH Heh heh heh", ""}},
    // Second ball: no spare, 8 down in the frame
    {CommentSituation::MissEightDown, {"Awwww... Tough luck", "Good try though. ", "Better luck next time", ""},
     {"Poor puppy...  Maybe you", "will do better next time.", "", ""}},
    // Second ball: no spare, 6 or 7 down in the frame
    {CommentSituation::MissSixOrSevenDown, {"OH NO... Too bad!", "I really feel bad for ya!", "\" N O T ! ! ! \"", ""},
     {"Hey.. What's that smell?", "Peeuuuuw you need to buy", "some new shoes..   Just", "kidding @"}},
    // Second ball: no spare, 5 or fewer down in the frame
    {CommentSituation::MissFiveOrFewer, {"Come on @", "I know you can do much", "better than that!", ""},
     {"Come on @", "Tighten up.. I know you", "can do better!", ""}},
    // frame 9 second ball
    {CommentSituation::FrameNine, {"OK @", "the 10th frame is", "coming up. Make it count.", ""},
     {"OK @", "10th frame now.. Let's get", "a DOOZER!", ""}},
    // frame 10 spare
    {CommentSituation::FrameTenSpare, {"Alright! @", "You get one extra roll.", "Make it a good one!", ""},
     {"One more roll", "Make it a DOOZER.", "", ""}},
};
// clang-format on

const CommentRow& RowFor(CommentSituation situation) {
  return *std::find_if(std::begin(kComments), std::end(kComments),
                       [&](const CommentRow& row) { return row.situation == situation; });
}

std::string WithName(std::string_view text, std::string_view name) {
  std::string out;
  for (char c : text) {
    if (c == '@')
      out += name;
    else
      out += c;
  }
  if (out.size() > kCommentSlotWidth) out.resize(kCommentSlotWidth);
  return out;
}

bool Standing(const GameState& game, int pin) { return !game.PinHit[pin]; }
bool StandingPair(const GameState& game, int a, int b) { return Standing(game, a) && Standing(game, b); }

CommentSituation FirstBallComment(const GameState& game) {
  const int f = game.Frame;
  const int pins = game.FirstBall[f];
  if (pins == 10) {
    bool previous = f > 1 && game.Strike[f - 1];
    bool beforeThat = f > 2 && game.Strike[f - 2];
    if (!previous) return CommentSituation::StrikeFirst;
    return beforeThat ? CommentSituation::StrikeThirdInRow : CommentSituation::StrikeSecondInRow;
  }
  switch (pins) {
    case 0: return game.LeftGutter || game.RightGutter ? CommentSituation::GutterBall : CommentSituation::MissedAll;
    case 1: return CommentSituation::OnePin;
    case 2: return CommentSituation::TwoPins;
    case 3: return CommentSituation::ThreePins;
    case 4: return CommentSituation::FourPins;
    case 5: return CommentSituation::FivePins;
    case 6:
    case 7: return CommentSituation::SixOrSeven;
    case 8:
      if (StandingPair(game, 7, 10)) return CommentSituation::SevenTenSplit;
      if (StandingPair(game, 8, 10) || StandingPair(game, 7, 9) || StandingPair(game, 6, 7) ||
          StandingPair(game, 4, 10))
        return CommentSituation::ToughSplit;
      return CommentSituation::EightOther;
    default:
      if (Standing(game, 7)) return CommentSituation::NineSevenStanding;
      if (Standing(game, 10)) return CommentSituation::NineTenStanding;
      return CommentSituation::NineOther;
  }
}

CommentSituation SecondBallComment(const GameState& game) {
  const int f = game.Frame;
  const int first = game.FirstBall[f];
  const int down = game.FrameDown[f];
  if (game.Spare[f]) {
    switch (first) {
      case 0: return CommentSituation::SpareAfterZero;
      case 2:
      case 3:
      case 4: return CommentSituation::SpareAfterTwoToFour;
      case 5: return CommentSituation::SpareAfterFive;
      case 6: return CommentSituation::SpareAfterSix;
      case 7: return CommentSituation::SpareAfterSeven;
      default: break;
    }
    if (first == 8 && !game.SevenTenLeft && !game.ToughSplitLeft) return CommentSituation::SpareAfterEight;
    if (game.SevenTenLeft) return CommentSituation::SpareSevenTen;
    if (game.ToughSplitLeft) return CommentSituation::SpareToughSplit;
    if (first == 9) return CommentSituation::SpareAfterNine;
    return CommentSituation::SpareAfterOne;
  }
  if (game.SevenTenLeft) return CommentSituation::MissSevenTen;
  if (down == 9) return CommentSituation::MissNineDown;
  if (down == 8) return CommentSituation::MissEightDown;
  if (down >= 6) return CommentSituation::MissSixOrSevenDown;
  return CommentSituation::MissFiveOrFewer;
}

void ForgetSplits(GameState& game) {
  game.SevenTenLeft = false;
  game.ToughSplitLeft = false;
}

}  // namespace

CommentSituation ChooseComment(const GameState& game) {
  return game.Ball == 2 ? SecondBallComment(game) : FirstBallComment(game);
}

CommentLines CommentText(const GameState& game, bool oddDraw, std::string_view name) {
  CommentLines slots;
  const CommentRow& row = RowFor(ChooseComment(game));
  const Wording& words = oddDraw ? row.odd : row.even;
  for (int k = 0; k < kCommentSlots; ++k) slots[k] = WithName(words[k], name);
  if (game.Ball != 2) return slots;
  const int f = game.Frame;
  const CommentRow* frame = f == 9                      ? &RowFor(CommentSituation::FrameNine)
                            : f == 10 && game.Spare[10] ? &RowFor(CommentSituation::FrameTenSpare)
                                                        : nullptr;
  if (frame) {
    const Wording& lines = oddDraw ? frame->odd : frame->even;
    for (int k = 0; k < kCommentSlots; ++k)
      if (!lines[k].empty()) slots[k] = WithName(lines[k], name);
  }
  return slots;
}

void UpdateSplitMemory(GameState& game, CommentSituation situation) {
  if (game.Ball != 2) {
    game.SevenTenLeft = situation == CommentSituation::SevenTenSplit;
    game.ToughSplitLeft = situation == CommentSituation::ToughSplit;
    return;
  }
  game.ToughSplitLeft = false;
  if (situation == CommentSituation::SpareSevenTen || situation == CommentSituation::MissSevenTen)
    game.SevenTenLeft = false;
}

void ClearCommentBox() {
  for (int row = 7; row <= 10; ++row) {
    DoorSetColorAt(15, 7, {.row = row, .col = 50});
    DoorWrite(std::string(kCommentSlotWidth, ' '));
  }
}

void Comment() {
  GameState& game = Game();
  if (game.Ball != 2) ForgetSplits(game);  // a memory lives only from a first ball to its second
  const bool odd = DoorRandom().Next(51) % 2 == 1;
  const CommentSituation situation = ChooseComment(game);
  const CommentLines slots = CommentText(game, odd, DisplayName());
  int colour = DoorRandom().Next(15) + 1;
  if (colour == 7) colour = 0;  // never the background's light grey
  for (int k = 0; k < kCommentSlots; ++k) {
    DoorSetColorAt(colour, 7, {.row = 7 + k, .col = 50});
    DoorWrite(slots[k]);
  }
  DoorDelay(MessageDelay());
  ClearCommentBox();
  UpdateSplitMemory(game, situation);
}

void CommentAfterBall() {
  if (Config().CommentaryOn) {
    ClearCommentBox();
    Comment();
    return;
  }
  if (Game().Ball != 2) ForgetSplits(Game());
  DoorDelay(500);
}

}  // namespace lnr
