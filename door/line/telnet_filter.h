// The telnet layer of a raw socket, as a pure filter: commands and subnegotiations are
// stripped from what the client sends, CR NUL and CR LF read as one CR, and IAC bytes in the
// door's output are doubled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lnr {

inline constexpr uint8_t kIac = 255;

class TelnetFilter {
 public:
  // Appends the data bytes found in `in` to `out`; state carries across calls, so a command
  // split over two reads is still recognised.
  void Input(std::string_view in, std::string& out);
  // Appends `in` to `out` with every IAC doubled.
  static void Output(std::string_view in, std::string& out);

 private:
  enum class State : uint8_t { Data, Iac, Option, Sub, SubIac, AfterCr };
  State state_ = State::Data;
};

}  // namespace lnr
