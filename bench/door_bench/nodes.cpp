// Many nodes on one game directory, the animation timing under that load, and what one
// durable save costs (door_bench --only nodes).
#include "harness.h"
#include "parts.h"
#include "players/player_file.h"

namespace door_bench {

// What one durable save costs on the game directory's disk: a player file's size written to a
// new file, fsync'd, renamed over the old one and the directory fsync'd, as the door saves.
void DiskSaveRow(const fs::path& dir, size_t bytes, const std::string& label) {
  std::vector<double> ms;
  std::string data(bytes, 'x');
  for (int i = 0; i < 30; ++i) {
    double t = NowMs();
    fs::path tmp = dir / "SAVE.TMP", file = dir / "SAVE.DAT";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // A failed open, write or fsync ends the sampling, and the row is made from the samples taken
    // so far.
    if (fd < 0 || write(fd, data.data(), data.size()) < 0 || fsync(fd) != 0) break;
    close(fd);
    rename(tmp.c_str(), file.c_str());
    // The rename is a change to the directory, so the directory needs its own fsync before the new
    // name is sure to survive a crash. If it cannot be opened, the sample counts without that
    // step.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
    ms.push_back(NowMs() - t);
  }
  Percentiles p = Summarise(ms);
  Row(label, Fmt("p50 %.2f ms", p.p50) + Fmt(", p99 %.2f ms", p.p99), "-", "baseline",
      std::to_string(bytes) +
          " bytes written, fsync'd, renamed, directory fsync'd, 30 times, right after the run; "
          "the door does this at every save that changes a record, all but the directory fsync under the player file's lock");
}

namespace {

// Keys whose save finds the whole visit already on disk: they must never wait on the other
// nodes' saves.
const char* const kQuietKeys[] = {"Enter after a game", "n at See High Scores"};

// The same keys' echo with no other door running: per binary, by key.
std::map<std::string, std::map<std::string, Percentiles>> gAlone;

// A time the bench held the player file's lock itself.
struct Hold {
  double from, to;
};

// The bench as one more node: it holds PLAYER.LCK across a caller's hang-up, so that the
// door's last save must wait, then lets go and times how soon a waiting save takes the lock.
struct LockProbe {
  fs::path lockPath;
  int holdFd = -1, probeFd = -1;
  std::vector<Hold> holds;
  std::vector<double> wakeMs;  // release to the next holder, a save known to be waiting
  int notWaiting = 0;          // releases with no save seen waiting
  int notTaken = 0;            // a save was waiting but nobody took the lock within 50 ms

  bool Take() {
    holdFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (probeFd < 0) probeFd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (holdFd < 0 || probeFd < 0 || fcntl(holdFd, F_OFD_SETLKW, &fl) != 0) {
      if (holdFd >= 0) close(holdFd);
      holdFd = -1;
      return false;
    }
    holds.push_back({NowMs(), 0});
    return true;
  }
  // A lock request blocked on the lock file, as /proc/locks lists it ("-> OFDLCK ...").
  bool SomeoneWaits(ino_t ino) {
    std::ifstream in("/proc/locks");
    std::string line;
    const std::string id = ":" + std::to_string(ino) + " ";
    while (std::getline(in, line))
      if (line.find("->") != std::string::npos && line.find(id) != std::string::npos) return true;
    return false;
  }
  void Release() {
    struct stat st {};
    fstat(holdFd, &st);
    bool waiting = false;
    for (double until = NowMs() + 1000; !waiting && NowMs() < until;) {
      waiting = SomeoneWaits(st.st_ino);
      if (!waiting) usleep(200);
    }
    const double released = NowMs();
    close(holdFd);
    holdFd = -1;
    double taken = -1;
    if (waiting) {
      for (;;) {
        flock fl{};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        const double now = NowMs();
        if (fcntl(probeFd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) {
          taken = now;
          break;
        }
        if (now - released > 50) break;
      }
    }
    holds.back().to = taken >= 0 ? taken : NowMs();
    if (!waiting)
      ++notWaiting;
    else if (taken < 0)
      ++notTaken;
    else
      wakeMs.push_back(taken - released);
  }
  ~LockProbe() {
    if (probeFd >= 0) close(probeFd);
    if (holdFd >= 0) close(holdFd);
  }
};

// Runs the callers' doors on one game directory until every door has ended or the deadline.
// With a probe, every hang-up is made while the bench holds the player file's lock.
void Drive(std::vector<std::unique_ptr<Caller>>& callers, double deadline, LockProbe* probe) {
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    bool running = false;
    for (auto& c : callers) {
      if (!c->door.reaped) running = true;
      if (c->door.fd >= 0 && !c->door.eof) fds.push_back({c->door.fd, POLLIN, 0});
    }
    if (!running || NowMs() > deadline) break;
    poll(fds.data(), fds.size(), 5);
    for (auto& c : callers) {
      Door& d = c->door;
      size_t before = d.messages.size();
      Drain(d);
      if (d.messages.size() != before && c->keySentAt >= 0) {
        c->echoMs.push_back({c->lastKey, c->keySentAt, d.messages[before].at - c->keySentAt});
        c->keySentAt = -1;
      }
      const bool hangsUpNow = probe && c->step == Step::Playing && c->hangUpAfterBalls >= 0 &&
                              c->ballsThisGame == c->hangUpAfterBalls &&
                              d.all.find(kPlacementReady, c->scan) != std::string::npos;
      const bool held = hangsUpNow && probe->Take();
      Advance(*c);
      if (held) probe->Release();
      if (c->privateKb < 0 && c->balls == 3 && !d.reaped) ReadOwnMemory(d.pid, c->privateKb, c->pssKb);
      if (c->privateEndKb < 0 && c->step == Step::Scores && !d.reaped)
        ReadOwnMemory(d.pid, c->privateEndKb, c->pssEndKb);
      if (d.eof && d.fd >= 0 && c->step != Step::Leaving && c->step != Step::Gone) c->failed = true;
      if (d.eof) HangUp(d);
    }
    int status = 0;
    rusage ru{};
    pid_t pid;
    while ((pid = wait4(-1, &status, WNOHANG, &ru)) > 0)
      for (auto& c : callers)
        if (c->door.pid == pid) NoteExit(c->door, status, ru);
  }
}

bool Overlaps(const Caller::Echo& e, const std::vector<Hold>& holds) {
  for (const Hold& h : holds)
    if (e.sentAt <= h.to && e.sentAt + e.ms >= h.from) return true;
  return false;
}

std::string Who() { return gBinary == gOwnBinary ? "" : "the door at " + gBinary + ": "; }

}  // namespace

// The keys that save nothing with no other door running: one caller at a time plays four
// games (an Enter after each) and leaves; no pauses, which these keys never wait on.
void BenchQuietKeysAlone(int visits) {
  std::map<std::string, std::vector<double>> byKey;
  int failed = 0;
  for (int v = 0; v < visits; ++v) {
    GameDir g(0, 0, 0);
    std::vector<std::unique_ptr<Caller>> callers;
    auto c = std::make_unique<Caller>();
    c->name = "Alone Visit" + std::to_string(v + 1);
    c->gamesToPlay = 4;  // of the five a day: Play Another? is still asked after the last
    callers.push_back(std::move(c));
    SpawnOptions opt;
    opt.pinToDoorCpus = true;
    if (!Spawn(callers[0]->door, g.path, 1, callers[0]->name, opt)) {
      ++failed;
      continue;
    }
    Drive(callers, NowMs() + 120000, nullptr);
    Kill(callers[0]->door);
    if (callers[0]->failed || callers[0]->door.exitCode != 0) ++failed;
    for (auto& e : callers[0]->echoMs) byKey[e.key].push_back(e.ms);
  }
  std::string measured, how;
  for (const char* key : kQuietKeys) {
    Percentiles p = Summarise(byKey[key]);
    gAlone[gBinary][key] = p;
    measured += (measured.empty() ? "" : "; ") + std::string(key) + Fmt(": p50 %.2f", p.p50) +
                Fmt(" p99 %.2f ms", p.p99);
    how += (how.empty() ? "" : ", ") + std::to_string(p.n) + " " + key;
  }
  Row(Who() + "keys that save nothing, no other node running", measured, "-", "baseline",
      std::to_string(visits) + " visits one after another, each four games then leaving (" + how + "); " +
          std::to_string(failed) + " failed; the caller's write to the door's first write back");
}

// 5. Many nodes on one game directory; 2. animation timing under that load.
bool BenchNodes(int nodes, int gamesEach, bool defaultPauses, std::vector<double>& curveErr,
                std::vector<double>& ballErr) {
  std::optional<int> messageDelay;
  if (!defaultPauses) messageDelay = 0;
  GameDir g(defaultPauses ? 30 : 0, defaultPauses ? 70 : 0, messageDelay);
  std::vector<std::unique_ptr<Caller>> callers;
  for (int i = 0; i < nodes; ++i) {
    auto c = std::make_unique<Caller>();
    // Two words, as a drop file gives first and last name; the record keeps them capitalised.
    std::string last = "Node" + std::to_string(i + 1);
    c->name = "Bench " + last;
    c->storedName = "Bench " + lnr::CapitalisedName(last);
    c->gamesToPlay = gamesEach;
    if (i % 5 == 4) c->hangUpAfterBalls = 2 + (i / 5) % 12;  // every fifth leaves mid-game
    callers.push_back(std::move(c));
  }
  int probePipe[2];
  if (pipe(probePipe) != 0) return false;
  pid_t probe = StartTimerProbe(30, 2000, true, probePipe[1]);
  close(probePipe[1]);
  // A child's ru_maxrss keeps the resident size of the forked copy of this driver that its
  // exec replaced, so the driver hands back the heap earlier runs freed before it forks.
  malloc_trim(0);
  long forkCopyKb = ForkCopyKb();
  CpuTimes cpu0 = ReadCpus(gDoorCpus);
  double t0 = NowMs();
  SpawnOptions opt;
  opt.pinToDoorCpus = true;
  for (int i = 0; i < nodes; ++i)
    if (!Spawn(callers[i]->door, g.path, i + 1, callers[i]->name, opt)) callers[i]->failed = true;
  LockProbe lock;
  lock.lockPath = g.path / "PLAYER.LCK";
  Drive(callers, t0 + 30 * 60 * 1000.0, &lock);
  double wall = NowMs() - t0;
  CpuTimes cpu1 = ReadCpus(gDoorCpus);
  for (auto& c : callers) Kill(c->door);
  Percentiles timer = FinishTimerProbe(probe, probePipe[0]);

  std::vector<double> echo;
  std::map<std::string, std::vector<double>> echoByKey;
  int duringHolds = 0;
  long maxRss = 0, maxPrivate = 0, maxPss = 0, maxPrivateEnd = 0;
  std::string maxRssDoor;
  double doorCpu = 0;
  int failed = 0, badExit = 0;
  for (auto& c : callers) {
    for (auto& e : c->echoMs) {
      if (Overlaps(e, lock.holds)) {  // the bench's own hold, not the doors', kept the key waiting
        ++duringHolds;
        continue;
      }
      echo.push_back(e.ms);
      echoByKey[e.key].push_back(e.ms);
    }
    if (c->door.maxRssKb > maxRss) {
      maxRss = c->door.maxRssKb;
      maxRssDoor = c->name + (c->hangUpAfterBalls >= 0 ? " (hung up)" : "");
    }
    maxPrivate = std::max(maxPrivate, c->privateKb);
    maxPss = std::max(maxPss, c->pssKb);
    maxPrivateEnd = std::max(maxPrivateEnd, c->privateEndKb);
    doorCpu += c->door.cpuSec;
    if (c->failed) ++failed;
    if (c->door.exitCode != 0) ++badExit;
    if (defaultPauses) CollectAnimationErrors(c->door, 30, 70, curveErr, ballErr);
  }
  // The player file, record by record, against what each caller played.
  std::string file = ReadText(g.path / "PLAYER.DAT");
  std::map<std::string, lnr::PlayerRecord> records;
  int duplicates = 0;
  for (size_t at = 0; at + lnr::kPlayerRecordSize <= file.size(); at += lnr::kPlayerRecordSize) {
    lnr::PlayerRecord r = lnr::DecodePlayerRecord(std::string_view(file).substr(at, lnr::kPlayerRecordSize));
    if (records.count(r.Name)) ++duplicates;
    records[r.Name] = r;
  }
  int wrong = 0;
  std::string firstWrong;
  for (auto& c : callers) {
    auto it = records.find(c->storedName);
    bool ok = it != records.end();
    if (ok) {
      const lnr::PlayerRecord& r = it->second;
      int games = c->gamesCounted >= 0 ? c->gamesCounted : c->gamesDone;
      ok = r.Games == games && r.Balls == c->balls && r.TotalPins == c->totalPins && r.HighGame == c->highGame;
      if (!ok && firstWrong.empty())
        firstWrong = c->name + ": file games " + std::to_string(r.Games) + " balls " + std::to_string(r.Balls) +
                     " pins " + std::to_string(r.TotalPins) + " high " + std::to_string(r.HighGame) + "; played " +
                     std::to_string(c->gamesDone) + "/" + std::to_string(c->balls) + "/" +
                     std::to_string(c->totalPins) + "/" + std::to_string(c->highGame);
    } else if (firstWrong.empty()) {
      firstWrong = c->name + ": no record";
    }
    if (!ok) ++wrong;
  }
  bool fileExact = file.size() == callers.size() * lnr::kPlayerRecordSize && duplicates == 0 && wrong == 0;

  Percentiles e = Summarise(echo);
  std::string byKey;
  for (auto& [key, v] : echoByKey) {
    Percentiles k = Summarise(v);
    byKey += " " + key + Fmt(": p50 %.2f", k.p50) + Fmt(" p99 %.2f ms", k.p99) + " (" + std::to_string(k.n) + ");";
  }
  double machine = cpu1.total > cpu0.total ? 100.0 * static_cast<double>(cpu1.busy - cpu0.busy) /
                                                 static_cast<double>(cpu1.total - cpu0.total)
                                           : -1;
  std::string label = Who() + std::to_string(nodes) + " nodes" + (defaultPauses ? "" : " (no pauses)");
  std::string cores = std::to_string(gDoorCpus.size()) + " cores";
  Row(label + ": key-to-echo", Fmt("p50 %.2f ms", e.p50) + Fmt(", p99 %.2f ms", e.p99), "p99 < 20 ms",
      Verdict(e.n > 0 && e.p99 < 20),
      std::to_string(e.n) + " keys; the caller's write to the door's first write back;" + byKey + " " +
          std::to_string(duringHolds) + " keys left out, sent while the bench held the lock");
  // The keys that save nothing against the same keys with no other door running.
  {
    std::string measured, how;
    bool ok = true;
    for (const char* key : kQuietKeys) {
      Percentiles k = Summarise(echoByKey[key]);
      auto alone = gAlone[gBinary].find(key);
      const bool known = alone != gAlone[gBinary].end() && alone->second.n > 0 && k.n > 0;
      measured += (measured.empty() ? "" : "; ") + std::string(key) + Fmt(" p99 %.2f ms", k.p99) +
                  (known ? Fmt(" (x%.2f)", k.p99 / std::max(alone->second.p99, 0.001)) : "");
      how += (how.empty() ? "" : ", ") + std::to_string(k.n) + " " + key +
             (known ? Fmt(" (alone: p99 %.2f ms)", alone->second.p99) : " (not measured alone)");
      ok = ok && known && k.p99 <= 2 * alone->second.p99;
    }
    Row(label + ": keys that save nothing", measured, "p99 <= 2x alone", Verdict(ok),
        how + "; the save finds the visit on disk and takes no lock");
  }
  {
    Percentiles w = Summarise(lock.wakeMs);
    Row(label + ": a waiting save after the lock's release",
        w.n ? Fmt("p50 %.3f ms", w.p50) + Fmt(", max %.3f ms", w.max) : "not measured", "< 1 ms",
        Verdict(w.n > 0 && w.max < 1),
        std::to_string(w.n) +
            " releases: the bench held PLAYER.LCK across each hang-up, saw a save wait for it (/proc/locks), let go "
            "and timed the next holder (F_OFD_GETLK); " +
            std::to_string(lock.notWaiting) + " with no save seen waiting, " + std::to_string(lock.notTaken) +
            " not taken within 50 ms");
  }
  Row(label + ": CPU of the doors' " + cores,
      Fmt("%.1f%% busy", machine) +
          Fmt(", doors %.1f%%", 100.0 * doorCpu / (wall / 1000.0) / static_cast<double>(gDoorCpus.size())),
      "-", "info",
      Fmt("/proc/stat of the doors' cores over %.0f s (includes anything else on them); doors' own CPU from wait4",
          wall / 1000.0) +
          Fmt(", %.2f s in all", doorCpu));
  gDoorCpuSeconds[gBinary][nodes] = doorCpu;
  // The kernel keeps, across exec, the larger of the fork's resident size and the door's own.
  const std::string rssIs = maxRss > forkCopyKb ? "above it, so the figure is the door's own peak"
                                                : "not above it: the figure may be the fork's";
  Row(label + ": peak RSS per door", Fmt("max %.0f KB", static_cast<double>(maxRss)), "< 4 MB",
      Verdict(maxRss > 0 && maxRss < 4096),
      "ru_maxrss from wait4 of every door: the most it had resident at once, shared library and program pages "
      "counted in full (those of every page the kernel mapped for it, fault-around included); ru_maxrss is the "
      "larger of that and the resident size of the fork of the driver the door exec'd from (a fork's at the "
      "spawns: " +
          std::to_string(forkCopyKb) + " KB), " + rssIs + "; largest: " + maxRssDoor);
  Row(label + ": own memory per door",
      Fmt("private max %.0f KB", static_cast<double>(maxPrivate)) +
          Fmt(", PSS max %.0f KB", static_cast<double>(maxPss)) +
          Fmt("; at See High Scores private max %.0f KB", static_cast<double>(maxPrivateEnd)),
      "< 4 MB", Verdict(maxPss > 0 && maxPss < 4096 && maxPrivateEnd < 4096),
      "/proc/PID/smaps_rollup of every door at its third ball (private: the pages it wrote, Private_Dirty), and "
      "the private pages of every door that reaches See High Scores, after its game's save and replay were kept");
  Row(label + ": player file",
      fileExact ? "exact (" + std::to_string(records.size()) + " records)"
                : std::to_string(wrong) + " wrong, " + std::to_string(duplicates) + " duplicated, " +
                      std::to_string(file.size()) + " bytes; " + firstWrong,
      "exact to the pin", Verdict(fileExact),
      "games, balls, total pins and high game of every caller; " + std::to_string(failed) + " scripts failed, " +
          std::to_string(badExit) +
          " exits not 0; every fifth hung up at a placement 2-13 balls into a game (counted as played, its pins not)");
  if (defaultPauses) TimerRow(label + ": machine's timer on the doors' cores", timer);
  DiskSaveRow(g.path, file.size(), label + ": one durable save on this disk");
  return fileExact && failed == 0;
}

// Both doors at once on one game directory, every other node the other build's, so that the
// two meet the same machine: what other work shares the cores moves both figures alike.
void BenchNodesMixed(int nodes, const std::string& other) {
  GameDir g(30, 70, std::nullopt);
  std::vector<std::unique_ptr<Caller>> callers;
  for (int i = 0; i < nodes; ++i) {
    auto c = std::make_unique<Caller>();
    std::string last = "Node" + std::to_string(i + 1);
    c->name = "Bench " + last;
    c->storedName = "Bench " + lnr::CapitalisedName(last);
    if (i % 5 == 4) c->hangUpAfterBalls = 2 + (i / 5) % 12;
    callers.push_back(std::move(c));
  }
  SpawnOptions mine, theirs;
  mine.pinToDoorCpus = theirs.pinToDoorCpus = true;
  theirs.binary = other;
  const double t0 = NowMs();
  for (int i = 0; i < nodes; ++i)
    if (!Spawn(callers[i]->door, g.path, i + 1, callers[i]->name, i % 2 ? theirs : mine)) callers[i]->failed = true;
  Drive(callers, t0 + 30 * 60 * 1000.0, nullptr);
  for (auto& c : callers) Kill(c->door);
  double cpu[2] = {0, 0};
  int count[2] = {0, 0}, failed = 0;
  std::map<std::string, std::vector<double>> keys[2];
  for (int i = 0; i < nodes; ++i) {
    Caller& c = *callers[i];
    cpu[i % 2] += c.door.cpuSec;
    ++count[i % 2];
    if (c.failed || c.door.exitCode != 0) ++failed;
    for (auto& e : c.echoMs) keys[i % 2][e.key].push_back(e.ms);
  }
  const double ours = 1000 * cpu[0] / std::max(count[0], 1), other1 = 1000 * cpu[1] / std::max(count[1], 1);
  std::string label = std::to_string(nodes) + " nodes, every other one the door at " + other;
  Row(label + ": all doors' CPU",
      Fmt("%.1f ms a door", ours) + Fmt(" against %.1f ms", other1) + Fmt(" (x%.2f)", ours / std::max(other1, 1e-9)),
      "no more", Verdict(failed == 0 && ours <= other1),
      "the doors' own CPU (wait4) per visit, this build's " + std::to_string(count[0]) + " doors against the other's " +
          std::to_string(count[1]) + ", run at once on one game directory; " + std::to_string(failed) + " failed");
  std::string measured;
  for (const char* key : kQuietKeys) {
    Percentiles a = Summarise(keys[0][key]), b = Summarise(keys[1][key]);
    measured += (measured.empty() ? "" : "; ") + std::string(key) + Fmt(" p99 %.2f ms", a.p99) +
                Fmt(" against %.2f", b.p99);
  }
  Row(label + ": keys that save nothing", measured, "-", "info", "this build's doors against the other's, same run");
}

}  // namespace door_bench
