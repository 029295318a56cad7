#include "door/line/telnet_filter.h"

namespace lnr {

namespace {
constexpr uint8_t kSe = 240, kSb = 250, kWill = 251, kDont = 254;
}

void TelnetFilter::Input(std::string_view in, std::string& out) {
  for (char ch : in) {
    uint8_t b = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::AfterCr:
        state_ = State::Data;
        if (b == 0 || b == '\n') break;  // CR NUL, CR LF: one CR, already given
        [[fallthrough]];
      case State::Data:
        if (b == kIac) {
          state_ = State::Iac;
        } else {
          out.push_back(ch);
          if (b == '\r') state_ = State::AfterCr;
        }
        break;
      case State::Iac:
        if (b == kIac) {
          out.push_back(ch);  // IAC IAC is a data byte 255
          state_ = State::Data;
        } else if (b == kSb) {
          state_ = State::Sub;
        } else if (b >= kWill && b <= kDont) {
          state_ = State::Option;
        } else {
          state_ = State::Data;  // NOP, GA, AYT and the other two-byte commands
        }
        break;
      case State::Option: state_ = State::Data; break;
      case State::Sub:
        // However long, a subnegotiation is never keys: it is dropped up to its IAC SE.  Nothing
        // of it is kept, and a hang-up shows in the line's reads whatever the filter's state.
        if (b == kIac) state_ = State::SubIac;
        break;
      case State::SubIac: state_ = (b == kSe) ? State::Data : State::Sub; break;
    }
  }
}

void TelnetFilter::Output(std::string_view in, std::string& out) {
  for (char ch : in) {
    out.push_back(ch);
    if (static_cast<uint8_t>(ch) == kIac) out.push_back(ch);
  }
}

}  // namespace lnr
