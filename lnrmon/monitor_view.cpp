#include "lnrmon/monitor_view.h"

namespace lnr::monitor {

bool MonitorView::Feed(std::string_view bytes) {
  reader_.Feed(bytes);
  while (auto message = reader_.Next()) {
    if (auto* cells = std::get_if<Cells>(&*message)) {
      ApplyCells(*cells, console_);
      ++frames_;
    } else if (auto* info = std::get_if<NodeInfo>(&*message)) {
      info_ = *info;
    } else if (auto* end = std::get_if<End>(&*message)) {
      end_ = end->reason;
    } else if (auto* refused = std::get_if<monitor::Refused>(&*message)) {
      refused_ = refused->reason;
    }
    // A door never sends Hello or Keys; they change nothing here.
  }
  return !reader_.Broken();
}

}  // namespace lnr::monitor
