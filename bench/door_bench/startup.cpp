// Start-up: to the first byte and the first screen, and to the menu over each kind of line
// (door_bench --only startup; --only lines for the second alone).
#include "harness.h"
#include "parts.h"

namespace door_bench {

// 4. Start-up: exec to the first byte on the line (the terminal queries), and to the first byte
// of the first screen, which follows their answers.  Two callers: one whose terminal answers the
// cursor position request as a CP437 terminal does (three cells moved: column 4), and one whose
// terminal answers nothing, so the door waits out the RIP query's window.
void BenchStartup(int runs) {
  GameDir g(30, 70, std::nullopt);
  const std::string positionRequest = "\x1b[6n", cp437Report = "\x1b[2;4R";
  for (bool answers : {true, false}) {
    std::vector<double> firstByte, firstScreen, answerToScreen;
    for (int i = 0; i < runs; ++i) {
      Door d;
      if (!Spawn(d, g.path, 1, "Start Caller")) continue;
      if (WaitUntil(
              d, [&] { return !d.messages.empty(); }, 10000))
        firstByte.push_back(d.messages[0].at - d.execAt);
      double answeredAt = -1;
      if (answers && WaitFor(d, positionRequest, 0, 10000)) {
        Type(d, cp437Report);
        answeredAt = NowMs();
      }
      size_t cleared = std::string::npos;
      if (WaitUntil(
              d,
              [&] {
                for (size_t m = 1; m < d.messages.size(); ++m)
                  if (d.messages[m].bytes.find("\x1b[2J") != std::string::npos) return (cleared = m), true;
                return false;
              },
              10000)) {
        firstScreen.push_back(d.messages[cleared].at - d.execAt);
        if (answeredAt >= 0) answerToScreen.push_back(d.messages[cleared].at - answeredAt);
      }
      Kill(d);
    }
    Percentiles f = Summarise(firstByte), s = Summarise(firstScreen), a = Summarise(answerToScreen);
    const std::string who = answers ? "answering terminal" : "silent terminal";
    const std::string runsText = std::to_string(f.n) + " runs, DOOR.SYS caller on a socket";
    Row("start-up: exec to first byte on the line, " + who, Fmt("median %.2f ms", f.p50) + Fmt(", max %.2f", f.max),
        "< 10 ms", Verdict(f.n > 0 && f.p50 < 10),
        runsText +
            ": control file, drop file, player file set-up done; the byte opens the RIP query and the "
            "character-set probe, sent together");
    if (answers) {
      Row("start-up: exec to the first screen, " + who, Fmt("median %.2f ms", s.p50) + Fmt(", max %.2f", s.max),
          "< 10 ms", Verdict(s.n == f.n && s.n > 0 && s.p50 < 10),
          "same runs; the caller answers the cursor position request with column 4 (CP437) on seeing it; from that "
          "answer to the first screen median " +
              Fmt("%.2f ms", a.p50) + ": the wait ends on the report");
    } else {
      Row("start-up: exec to the first screen, " + who, Fmt("median %.0f ms", s.p50) + Fmt(", max %.0f", s.max),
          "< 10 ms", Verdict(s.n > 0 && s.p50 < 10),
          "same runs; a terminal that answers neither query: the door waits out the RIP reply's window (222 ms + "
          "667 x 2 ms = 1556 ms), the character-set probe's window lying inside it");
    }
  }
}

// 4b. Start-up to the main menu over each kind of line, side by side: the door's small writes
// (greeting, main screen) must reach a TCP caller as soon as a pty's, not each one held back by
// Nagle's rule until the caller's delayed ACK of the one before.  A new caller each run (no
// "Welcome back!" pause; MSGDELAY.CTL 0 takes out the greeting's), whose terminal answers the
// cursor position request on seeing it.
void BenchStartupLines(int runs) {
  GameDir g(30, 70, 0);  // no message pauses: the figure is the door's and the line's
  struct Kind {
    Via via;
    const char* name;
  };
  const Kind kinds[] = {{Via::Tcp, "TCP socket (/S3)"},
                        {Via::Messages, "Unix socket (/S3)"},
                        {Via::Pty, "pty (stdin/stdout)"}};
  int caller = 0;
  std::vector<Percentiles> results;
  for (const Kind& k : kinds) {
    std::vector<double> toMenu;
    for (int i = 0; i < runs; ++i) {
      Door d;
      SpawnOptions opt;
      opt.via = k.via;
      if (!Spawn(d, g.path, 1, "Line Caller" + std::to_string(++caller), opt)) continue;
      if (WaitFor(d, "\x1b[6n", 0, 10000)) Type(d, "\x1b[2;4R");
      if (WaitFor(d, "Make Selection", 0, 10000)) toMenu.push_back(NowMs() - d.execAt);
      Kill(d);
    }
    results.push_back(Summarise(toMenu));
  }
  const Percentiles& pty = results.back();
  for (size_t i = 0; i < results.size(); ++i) {
    const Percentiles& m = results[i];
    const bool baseline = kinds[i].via == Via::Pty;
    Row(std::string("start-up to the main menu: ") + kinds[i].name,
        Fmt("median %.2f ms", m.p50) + Fmt(", max %.2f", m.max), baseline ? "-" : "pty's + 5 ms",
        baseline ? "baseline" : Verdict(m.n > 0 && pty.n > 0 && m.p50 < pty.p50 + 5),
        std::to_string(m.n) +
            " runs, a new DOOR.SYS caller each, answering terminal, no message pauses; exec to the "
            "menu's prompt as the caller reads it");
  }
}

}  // namespace door_bench
