#include "door/monitor/monitor_server.h"

#include <algorithm>
#include <memory>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/keyboard.h"
#include "door/platform/process.h"
#include "door/supervision.h"
#include "door/sysop_log.h"

namespace lnr {

using namespace monitor;


std::string MonitorSocketName(int node) { return MonitorEndpointName(node); }

MonitorServer::MonitorServer(InfoSource info, NowMs now) : info_(std::move(info)), now_(std::move(now)) {}

MonitorServer::~MonitorServer() = default;

bool MonitorServer::Listen(const std::string& path, const std::string& groupName, std::string* error) {
  listener_.beforeNaming = beforeNaming;
  return listener_.Listen(path, groupName, error);
}

void MonitorServer::Adopt(MonitorConnection connection, const MonitorPeer& peer) {
  if (!peer.allowed) {
    NoteRefusal(peer);
    TurnAway(connection, "not allowed: this node belongs to another user");
    return;
  }
  // Watching callers have slots of their own (counted at their hello): they never keep the
  // sysop out.
  if (static_cast<size_t>(std::count_if(peers_.begin(), peers_.end(), [this](const Peer& q) { return !Caller(q); })) >=
      maxPeers) {
    TurnAway(connection, "busy: too many monitors on this node");
    return;
  }
  Peer p;
  p.conn = std::move(connection);
  p.since = now_();
  peers_.push_back(std::move(p));
}

// One answer, never waited for, and the connection is closed.  Too many in a second and the
// listener rests until the second is over: a loop of connections costs the door a bounded
// share of a poll round, whoever makes it.
void MonitorServer::TurnAway(MonitorConnection& connection, std::string_view reason) {
  connection.Send(Encode(Refused{std::string(reason)}));
  connection.Close();
  const int64_t now = now_();
  if (now - turnedAwaySince_ >= 1000) {
    turnedAwaySince_ = now;
    turnedAway_ = 0;
  }
  ++turnedAway_;
}

// The first refusal is logged at once; those that follow within refusalLogMs are counted and
// logged as one line when that time is over.
void MonitorServer::NoteRefusal(const MonitorPeer& peer) {
  const int64_t now = now_();
  if (refusalWindow_ && now - refusalWindowSince_ < refusalLogMs) {
    ++refusalsUnlogged_;
    lastRefusedUser_ = peer.user;
    return;
  }
  FlushRefusals();
  LogEvent(LogLevel::Notice, "monitor: refused user " + peer.user + " (pid " + std::to_string(peer.pid) + ")");
  refusalWindow_ = true;
  refusalWindowSince_ = now;
}

void MonitorServer::FlushRefusals() {
  if (refusalsUnlogged_ > 0)
    LogEvent(LogLevel::Notice, "monitor: refused " + std::to_string(refusalsUnlogged_) + " more connection" +
                                   (refusalsUnlogged_ == 1 ? "" : "s") + " of other users in " +
                                   std::to_string(refusalLogMs / 1000) + " s (the last of user " + lastRefusedUser_ +
                                   ")");
  refusalsUnlogged_ = 0;
  refusalWindow_ = false;
}

void MonitorServer::Accept() {
  for (int taken = 0; taken < kAcceptsPerRound; ++taken) {
    MonitorConnection connection;
    MonitorPeer peer;
    const MonitorListener::Taken got = listener_.Accept(connection, peer);
    if (got == MonitorListener::Taken::kNone) return;
    if (got == MonitorListener::Taken::kConnection) Adopt(std::move(connection), peer);
  }
}

// A peer is read until it has said Hello, and after it only when it watches with the keys
// and the key queue has room: a read-only or listing peer is never read again, so whatever it
// sends costs nothing; a hang-up still shows in the wait (on POSIX).
bool MonitorServer::Reads(const Peer& p) const {
  if (!p.conn.Valid() || p.closing) return false;
  if (!p.hello) return true;
  if (p.mode == HelloMode::CallerWatch) return now_() - p.readSince >= 1000 || p.readBytes < kCallerBytesPerSecond;
  return p.mode == HelloMode::Watch && keys_.size() < kKeyRoom && KeyBytesLeft() > 0;
}

size_t MonitorServer::KeyBytesLeft() const {
  if (now_() - keyBytesSince_ >= 1000) return kKeyBytesPerSecond;
  return kKeyBytesPerSecond - std::min(kKeyBytesPerSecond, keyBytes_);
}

size_t MonitorServer::WaitEntries(WaitEntry* entries, size_t room) const {
  size_t n = 0;
  // The listener is waited on with every slot taken too, so that a connection beyond them is
  // told "busy"; it rests for the rest of a second in which too many were turned away.
  const bool resting = turnedAway_ >= kTurnedAwayPerSecond && now_() - turnedAwaySince_ < 1000;
  if (!resting) n += listener_.Waits(entries, room);
  for (const Peer& p : peers_) {
    if (n >= room) break;
    n += p.conn.Waits(entries + n, room - n, Reads(p), !p.pending.empty());
  }
  return n;
}

void MonitorServer::ServeReady(const WaitEntry* entries, size_t n) {
  bool accept = false;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t ready = entries[i].ready;
    if (ready == 0) continue;
    if (listener_.Owns(entries[i].handle)) {
      accept = true;  // after the peers: a handle closed here may be a new peer's number
      continue;
    }
    for (Peer& p : peers_) {
      if (!p.conn.Owns(entries[i].handle)) continue;
      if (ready & kWaitOutput) Flush(p);
      if (!p.conn.Valid()) break;
      if (Reads(p) && (ready & (kWaitInput | kWaitHangUp | kWaitError)))
        ReadFrom(p);
      else if (ready & (kWaitHangUp | kWaitError))
        Drop(p);
      break;
    }
  }
  DropLapsedPeers();  // before the accept: a connection past its hello time gives its slot up
  if (accept) {
    Accept();
    DropLapsedPeers();
  }
}

void MonitorServer::ServeNow() {
  if (!listener_.Listening() && peers_.empty()) return;
  WaitEntry entries[kMonitorWaitRoom];
  size_t n = WaitEntries(entries, std::size(entries));
  if (n == 0 || KeyWait(entries, n, 0) <= 0) return;
  ServeReady(entries, n);
}

// One read a round, so that a peer that sends without end cannot keep the door here.
void MonitorServer::ReadFrom(Peer& p) {
  size_t want = kReadPerRound;
  if (p.hello && p.mode == HelloMode::CallerWatch) {
    // A watching caller's cheers: a share of each second of its own, never the sysop's keys'.
    const int64_t now = now_();
    if (now - p.readSince >= 1000) {
      p.readSince = now;
      p.readBytes = 0;
    }
    want = std::min(want, kCallerBytesPerSecond - std::min(kCallerBytesPerSecond, p.readBytes));
  } else if (p.hello) {
    // Each byte is at most one key: no more than the queue has room for, nor this second allows.
    const int64_t now = now_();
    if (now - keyBytesSince_ >= 1000) {
      keyBytesSince_ = now;
      keyBytes_ = 0;
    }
    want = std::min({want, kKeyRoom - std::min(kKeyRoom, keys_.size()), KeyBytesLeft()});
  }
  if (want == 0) return;
  char buf[kReadPerRound];
  const ptrdiff_t n = p.conn.Receive(buf, want);
  if (n == MonitorConnection::kNothingYet) return;
  if (n <= 0) {
    Drop(p);
    return;
  }
  if (p.hello && p.mode == HelloMode::CallerWatch)
    p.readBytes += static_cast<size_t>(n);
  else if (p.hello)
    keyBytes_ += static_cast<size_t>(n);
  p.reader.Feed(std::string_view(buf, static_cast<size_t>(n)));
  while (auto message = p.reader.Next()) {
    Handle(p, *message);
    if (!p.conn.Valid()) return;
  }
  if (p.reader.Broken()) {
    LogEvent(LogLevel::Notice, "monitor: dropped a monitor that sent a malformed message");
    Drop(p);
  }
}

void MonitorServer::Handle(Peer& p, const Message& message) {
  if (const auto* hello = std::get_if<Hello>(&message)) {
    if (p.hello) return;
    p.hello = true;
    if (hello->version != kProtocolVersion) {
      Send(p, Encode(Refused{"protocol version " + std::to_string(hello->version) + " not spoken; this door speaks " +
                             std::to_string(kProtocolVersion)}));
      p.closing = true;
      return;
    }
    p.mode = hello->mode;
    if (CallerMode(p.mode)) {
      HelloCaller(p);
      return;
    }
    // A read-only or listing monitor has nothing more to say: it is not read again, and what
    // it sends anyway is refused by its own socket.
    if (p.mode != HelloMode::Watch) p.conn.StopReading();
    NodeInfo info = info_ ? info_() : NodeInfo{};
    info.keysTaken = p.mode == HelloMode::Watch;
    if (p.mode != HelloMode::List) info.watchers = static_cast<uint8_t>(Watchers());
    Send(p, Encode(info));
    if (p.mode == HelloMode::List) {
      p.closing = true;
      return;
    }
    LogEvent(LogLevel::Info,
             std::string("monitor: a sysop attached") + (p.mode == HelloMode::ReadOnly ? " (read-only)" : ""));
    if (console_ && p.pending.empty()) {
      // The whole screen at once, so that an idle node shows without waiting for a change: the
      // screen the watchers in step hold (the next frame brings it up to date), or with none in
      // step the screen as it is.
      const bool othersInStep = std::any_of(peers_.begin(), peers_.end(), [&](const Peer& q) {
        return &q != &p && q.conn.Valid() && q.inStep && !Caller(q);
      });
      if (!othersInStep) {
        shared_ = console_->screen;
        sharedCursor_ = CursorOf(*console_);
      }
      Console held;
      held.screen = shared_;
      held.screen.cursorRow = sharedCursor_.row;
      held.screen.cursorCol = sharedCursor_.col;
      held.screen.cursorVisible = sharedCursor_.visible;
      held.cursorShape = sharedCursor_.shape;
      held.bells = sharedCursor_.bells;
      Send(p, *EncodeScreenChange(nullptr, sharedCursor_, held));
      p.inStep = true;
    }
    return;
  }
  if (!p.hello) {
    p.closing = true;  // a monitor says who it is first
    return;
  }
  if (Caller(p)) {
    // A caller's channel carries cheers and nothing else: a key from it (which a caller's door
    // never sends) ends the connection, and no byte of it reaches the sysop's keys.
    if (const auto* cheer = std::get_if<monitor::Cheer>(&message)) {
      TakeCheer(p, *cheer);
    } else {
      LogEvent(LogLevel::Notice, "monitor: dropped a watching caller that sent what a caller may not");
      Drop(p);
    }
    return;
  }
  if (const auto* keys = std::get_if<monitor::Keys>(&message)) {
    if (p.mode != HelloMode::Watch) return;
    const std::string& b = keys->bytes;
    // Keys beyond the queue's room are dropped whole, as a full keyboard buffer drops them.
    for (size_t i = 0; i < b.size(); ++i) {
      uint8_t k = static_cast<uint8_t>(b[i]);
      if (k == 0) {
        if (i + 1 >= b.size()) break;  // a scan code split off its 0 is no key
        if (keys_.size() + 2 > kKeyRoom) break;
        keys_.push_back(0);
        keys_.push_back(static_cast<uint8_t>(b[++i]));
      } else {
        if (keys_.size() >= kKeyRoom) break;
        keys_.push_back(k);
      }
    }
  }
}

void MonitorServer::Send(Peer& p, const std::string& bytes) {
  if (!p.conn.Valid()) return;
  if (!p.pending.empty()) {
    p.pending += bytes;
    return;
  }
  const ptrdiff_t n = p.conn.Send(bytes);
  if (n < 0) {
    Drop(p);
    return;
  }
  if (static_cast<size_t>(n) < bytes.size()) {
    p.pending.assign(bytes, static_cast<size_t>(n));
    p.pendingSince = now_();
  }
}

void MonitorServer::Flush(Peer& p) {
  if (!p.conn.Valid() || p.pending.empty()) return;
  const ptrdiff_t n = p.conn.Send(p.pending);
  if (n < 0) {
    Drop(p);
    return;
  }
  if (n > 0) {
    p.pending.erase(0, static_cast<size_t>(n));
    p.pendingSince = now_();
  }
}

void MonitorServer::Drop(Peer& p) { p.conn.Close(); }

void MonitorServer::DropLapsedPeers() {
  const int64_t now = now_();
  for (Peer& p : peers_) {
    if (p.closing && p.pending.empty()) Drop(p);
    if (!p.hello && now - p.since >= helloMs) Drop(p);  // a silent connection holds no slot
  }
  std::erase_if(peers_, [](const Peer& p) { return !p.conn.Valid(); });
  if (refusalWindow_ && now - refusalWindowSince_ >= refusalLogMs) FlushRefusals();
}

size_t MonitorServer::Watchers() const {
  return static_cast<size_t>(
      std::count_if(peers_.begin(), peers_.end(), [this](const Peer& p) { return Watching(p); }));
}

size_t MonitorServer::CallerWatchers() const {
  return static_cast<size_t>(std::count_if(peers_.begin(), peers_.end(), [this](const Peer& p) {
    return Watching(p) && p.mode == HelloMode::CallerWatch;
  }));
}

// Another caller's door: told who bowls here, or why it may not watch; a watcher gets the
// screen's rows 1-24 at once.  Whoever the endpoint lets in may ask (another door of this game
// directory runs as the door's own user).
void MonitorServer::HelloCaller(Peer& p) {
  std::string refusal;
  if (!callersAllowed)
    refusal = "watching is off on this board";
  else if (callersShutOut_)
    refusal = "the bowler bowls alone this visit";
  else if (p.mode == HelloMode::CallerWatch && CallerWatchers() > kCallerWatchers)  // this one counted
    refusal = "busy: " + std::to_string(kCallerWatchers) + " callers watch this lane already";
  if (!refusal.empty()) {
    Send(p, Encode(Refused{refusal}));
    p.closing = true;
    return;
  }
  if (p.mode == HelloMode::CallerList) p.conn.StopReading();
  LaneInfo told = lane ? lane() : LaneInfo{};
  if (p.mode == HelloMode::CallerWatch) told.watchers = static_cast<uint8_t>(CallerWatchers());
  Send(p, Encode(told));
  if (p.mode == HelloMode::CallerList) {
    p.closing = true;
    return;
  }
  p.laneTold = told;
  p.readSince = now_();
  LogEvent(LogLevel::Info, "monitor: a caller of another node watches");
  if (console_ && p.pending.empty()) {
    const Console shown = callersHeld_ ? *callersHeld_ : CallerView(*console_);
    const bool othersInStep = std::any_of(peers_.begin(), peers_.end(), [&](const Peer& q) {
      return &q != &p && q.conn.Valid() && q.inStep && Caller(q) && q.mode == HelloMode::CallerWatch;
    });
    if (!othersInStep) {
      callerShared_ = shown.screen;
      callerSharedCursor_ = CursorOf(shown);
    }
    // The screen the callers in step hold; the next frame brings it up to date.
    Console held = shown;
    held.screen = callerShared_;
    held.screen.cursorRow = callerSharedCursor_.row;
    held.screen.cursorCol = callerSharedCursor_.col;
    held.screen.cursorVisible = callerSharedCursor_.visible;
    held.cursorShape = callerSharedCursor_.shape;
    held.bells = 0;
    Send(p, *EncodeScreenChange(nullptr, callerSharedCursor_, held, kCallerRows));
    p.inStep = true;
  }
}

void MonitorServer::FollowActivity(std::string_view activity) {
  std::string frame = CheerFrame(cheerFrame_, activity);
  if (frame == cheerFrame_) return;
  // A cheer belongs to its frame: one still waiting when the frame is over is never shown,
  // and each watcher may cheer in the next (the next game's frame 1 too).
  cheers_.clear();
  for (Peer& p : peers_) p.cheeredIn.reset();
  cheerFrame_ = std::move(frame);
}

void MonitorServer::TakeCheer(Peer& p, const monitor::Cheer& cheer) {
  std::optional<monitor::Cheer> clean = CleanCheer(cheer);
  if (!clean) return;
  const std::string activity = lane ? lane().activity : std::string();
  FollowActivity(activity);
  if (cheerFrame_.empty()) return;  // not at a lane: as any cheer the gate does not take
  if (cheerGate_.Offer(p.cheeredIn, activity, now_(), cheers_.size()) == CheerVerdict::Taken)
    cheers_.push_back(std::move(*clean));
}

void MonitorServer::HoldCallers(const Console& con) {
  if (callersHeld_) return;
  Console held = CallerView(con);
  const std::string line = std::string(" The bowler is talking with the sysop.").append(kScreenCols, ' ');
  for (int col = 1; col <= kScreenCols; ++col)
    held.screen.At(kCallerRows, col) = Cell{static_cast<uint8_t>(line[static_cast<size_t>(col - 1)]), 0x1F};
  held.screen.cursorVisible = false;
  callersHeld_ = std::move(held);
}

void MonitorServer::ReleaseCallers(const Console& con) {
  if (!callersHeld_) return;
  callersHeld_.reset();
  Present(con);
}

void MonitorServer::ShutOutCallers() {
  callersShutOut_ = true;
  const std::string end = Encode(End{"the bowler asked to bowl alone"});
  for (Peer& p : peers_)
    if (Watching(p) && p.mode == HelloMode::CallerWatch) {
      Send(p, end);
      p.closing = true;
    }
  cheers_.clear();
  DropLapsedPeers();
}

void MonitorServer::PresentTo(Peer& p, const Console& con, const Screen& shared, const CursorState& sharedCursor,
                              std::optional<std::optional<std::string>>& change, std::optional<std::string>& whole,
                              int64_t now, int lastRow) {
  if (!p.pending.empty()) {
    Flush(p);
    if (!p.conn.Valid()) return;
    if (!p.pending.empty()) {
      // Behind: this frame is skipped, and the next one it gets is the whole screen.
      p.inStep = false;
      if (now - p.pendingSince > stuckMs) {
        LogEvent(LogLevel::Notice, "monitor: dropped a monitor that stopped reading");
        Drop(p);
      }
      return;
    }
  }
  if (p.inStep) {
    if (!change) change = EncodeScreenChange(&shared, sharedCursor, con, lastRow);
    if (*change) Send(p, **change);
  } else {
    if (!whole) whole = EncodeScreenChange(nullptr, sharedCursor, con, lastRow);
    Send(p, *whole);
    p.inStep = true;
  }
}

void MonitorServer::Present(const Console& con) {
  console_ = &con;
  if (peers_.empty()) return;
  const int64_t now = now_();
  // Encoded once each, when a watcher needs them: the change for the watchers in step, and the
  // whole screen for the ones that fell behind; the callers' of rows 1-24 apart.
  std::optional<std::optional<std::string>> change, callerChange;
  std::optional<std::string> whole, callerWhole;
  std::optional<Console> callerView;
  std::optional<LaneInfo> told;
  for (Peer& p : peers_) {
    if (!Watching(p)) continue;
    if (!Caller(p)) {
      PresentTo(p, con, shared_, sharedCursor_, change, whole, now, kScreenRows);
      continue;
    }
    if (!callerView) {
      callerView = callersHeld_ ? *callersHeld_ : CallerView(con);
      told = lane ? lane() : LaneInfo{};
      told->watchers = static_cast<uint8_t>(CallerWatchers());
    }
    // What the bowler is doing goes with the screen whenever it changes.
    if (p.pending.empty() && p.laneTold != told) {
      Send(p, Encode(*told));
      p.laneTold = told;
      if (!p.conn.Valid()) continue;
    }
    PresentTo(p, *callerView, callerShared_, callerSharedCursor_, callerChange, callerWhole, now, kCallerRows);
  }
  shared_ = con.screen;
  sharedCursor_ = CursorOf(con);
  if (callerView) {
    callerShared_ = callerView->screen;
    callerSharedCursor_ = CursorOf(*callerView);
  }
  DropLapsedPeers();
}

void MonitorServer::Close(std::string_view reason) {
  const std::string end = Encode(End{std::string(reason)});
  for (Peer& p : peers_) {
    if (!p.conn.Valid()) continue;
    if (Watching(p)) {
      // The last frame and the end: a watcher that cannot take them now loses them, the door
      // does not wait.
      if (console_ && p.pending.empty()) {
        const bool caller = Caller(p);
        const Console shown = !caller ? *console_ : callersHeld_ ? *callersHeld_ : CallerView(*console_);
        auto frame = EncodeScreenChange(p.inStep ? (caller ? &callerShared_ : &shared_) : nullptr,
                                        caller ? callerSharedCursor_ : sharedCursor_, shown,
                                        caller ? kCallerRows : kScreenRows);
        if (frame) Send(p, *frame);
      }
      Send(p, end);
      if (p.conn.Valid() && !p.pending.empty()) {
        // A short grace for a watcher whose socket is merely full.
        if (p.conn.WaitWritable(50)) Flush(p);
      }
    }
    Drop(p);
  }
  peers_.clear();
  FlushRefusals();
  listener_.Close();
}


bool SysopKeyboards::KeyWaiting() {
  if (scanFrom_ == kInner) return true;
  if (scanFrom_ == kMonitor) return !monitor_.empty();
  return (inner_ && inner_->KeyWaiting()) || !monitor_.empty();
}

// Keeps two-byte keys whole across two sources. If a monitor sent 0, 72, the first call returns 0
// and notes kMonitor; the second returns 72 even if a local key has arrived in between. Otherwise
// the local keyboard goes first, and -1 means no key.
int SysopKeyboards::ReadKey() {
  // The scan code of an extended key comes from where its 0 came from.
  const bool scan = scanFrom_ != kNone;
  Source from = scanFrom_;
  scanFrom_ = kNone;
  if (!scan) from = inner_ && inner_->KeyWaiting() ? kInner : monitor_.empty() ? kNone : kMonitor;
  int k = -1;
  if (from == kInner) {
    k = inner_->ReadKey();
  } else if (from == kMonitor && !monitor_.empty()) {
    k = monitor_.front();
    monitor_.pop_front();
  }
  if (!scan && k == 0) scanFrom_ = from;
  return k;
}

// The process-wide monitor.

namespace {

std::unique_ptr<MonitorServer> doorMonitor;
std::string activity = "starting";
std::string shownName;
DateTime activitySince;
bool activityTimed = false;
int64_t lastServiceMs = 0;

std::unique_ptr<SysopKeyboards> keyboards;

// The sysop's terminal (when there is one) and the monitors see every paint.
class MonitorPresenter final : public ConsolePresenter {
 public:
  explicit MonitorPresenter(ConsolePresenter* inner) : inner_(inner) {}
  void Present(const Console& con) override {
    if (inner_) inner_->Present(con);
    if (!doorMonitor) return;
    // The animations do not pass the key wait's poll: a monitor is served here as well, a few
    // times a second at most.
    int64_t now = DoorClock().MonotonicMs();
    if (now - lastServiceMs >= 100) {
      lastServiceMs = now;
      doorMonitor->ServeNow();
    }
    doorMonitor->Present(con);
  }

 private:
  ConsolePresenter* inner_;
};
std::unique_ptr<MonitorPresenter> presenter;

NodeInfo DoorNodeInfo() {
  NodeInfo info;
  info.node = Config().NodeNumber;
  info.minutesLeft = MinutesLeft();
  if (!activityTimed) {
    activitySince = DoorClock().Now();
    activityTimed = true;
  }
  info.sinceHour = static_cast<uint8_t>(activitySince.hour);
  info.sinceMinute = static_cast<uint8_t>(activitySince.minute);
  info.sinceSecond = static_cast<uint8_t>(activitySince.second);
  info.watchers = doorMonitor ? static_cast<uint8_t>(doorMonitor->Watchers()) : 0;
  info.pid = static_cast<uint32_t>(ProcessId());
  info.caller = Caller().FirstName + " " + Caller().LastName;
  info.activity = activity;
  return info;
}

// What a caller of another node may know: the shown name, never the real one.
LaneInfo DoorLaneInfo() {
  LaneInfo lane;
  lane.node = static_cast<uint16_t>(Config().NodeNumber);
  const int used = Caller().MinutesLeft + Supervision().TimeAdjust - MinutesLeft();
  lane.minutesInDoor = static_cast<uint16_t>(std::clamp(used, 0, 65535));
  lane.watchers = doorMonitor ? static_cast<uint8_t>(doorMonitor->CallerWatchers()) : 0;
  lane.name = shownName;
  lane.activity = activity;
  return lane;
}

}  // namespace

void StartMonitorServer() {
  if (doorMonitor || !Config().monitorOn) return;
  auto server = std::make_unique<MonitorServer>(DoorNodeInfo, [] { return DoorClock().MonotonicMs(); });
  server->lane = DoorLaneInfo;
  server->callersAllowed = Config().watchingOn;
  const std::string path = MonitorSocketName(Config().NodeNumber);
  std::string error;
  if (!server->Listen(path, Config().monitorGroup, &error)) {
    LogEvent(LogLevel::Notice, "monitor: off, " + error);
    return;
  }
  doorMonitor = std::move(server);
  LogEvent(LogLevel::Info, "monitor: listening on " + path);
  // A local session without a keyboard ends at once; everywhere else the monitors' keys join
  // the local keyboard's.
  if (!Session().LocalSession || DoorLocalKeyboard()) {
    keyboards = std::make_unique<SysopKeyboards>(DoorLocalKeyboard(), doorMonitor->Keys());
    SetLocalKeyboard(keyboards.get());
  }
  presenter = std::make_unique<MonitorPresenter>(LocalPresenter());
  SetLocalPresenter(presenter.get());
}

// The last screen goes out before the end message; resetting doorMonitor then makes
// MonitorPresenter pass paints to the terminal alone.
void StopMonitorServer() {
  if (!doorMonitor) return;
  doorMonitor->Present(LocalConsole());
  doorMonitor->Close(VisitEndText(EndReason()));
  doorMonitor.reset();
}

MonitorServer* DoorMonitor() { return doorMonitor.get(); }

void NoteActivity(std::string_view text) {
  if (activityTimed && text == activity) return;
  activity = std::string(text.substr(0, kMaxText));
  activitySince = DoorClock().Now();
  activityTimed = true;
  if (doorMonitor) doorMonitor->FollowActivity(activity);
}

void NoteShownName(std::string_view name) { shownName = std::string(name.substr(0, kMaxText)); }

// An unlisted reason is quoted: "disk full" gives "the door ended: disk full", and an empty one
// counts as a normal end.
std::string VisitEndText(std::string_view reason) {
  struct Said {
    std::string_view reason, text;
  };
  static constexpr Said kSaid[] = {
      {"normal end", "the caller left the game"},
      {"eject", "the sysop ejected the caller"},
      {"hang-up", "the caller hung up"},
      {"time limit", "the caller's time ran out"},
      {"inactivity time-out", "the caller was idle too long"},
  };
  if (reason.empty()) reason = "normal end";
  for (const Said& s : kSaid)
    if (s.reason == reason) return std::string(s.text);
  return "the door ended: " + std::string(reason);
}

}  // namespace lnr
