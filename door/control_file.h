// The control file LNROLL.CTL (or LNROLL<n>.CTL for a node): the door's settings, read once
// at start-up into DoorConfig.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_config.h"

namespace lnr {

enum class ControlStatus : uint8_t { Ok, InvalidParameter };

// The settings of a run before any file or switch is applied.
void SetControlDefaults(DoorConfig& config);

// Applies the lines of a control file, in order, to config.  Stops at the first BBSTYPE or
// STATUS value it does not know and reports it as InvalidParameter.  A line whose value is
// longer than its key allows is left out (the key keeps what it had) and, with refused, told
// there in the log's words.
ControlStatus ApplyControlLines(const std::vector<std::string>& lines, DoorConfig& config,
                                std::vector<std::string>* refused = nullptr);

// The /M rule: up to two characters go in before the extension (LNROLL.CTL, "2" ->
// LNROLL2.CTL).
std::string ControlFileNameWith(std::string_view name, std::string_view suffix);

// The fallback tried when the named file is missing.
inline constexpr std::string_view kFallbackControlFile = "Kestrel.ctl";

// Called before "Invalid parameter" is reported, with what every valid line of the file gives
// (the line's keys among them), so the start-up can first put up the sysop's terminal when the
// caller is known to be elsewhere.
using InvalidControlHook = std::function<void(const DoorConfig& fileSettings)>;

// Defaults, the run's switches (DoorCommandLine), then the file.  Does not return when
// neither the file nor the fallback exists (exit code 1) or a value is invalid (exit code 0).
void ReadControlFile(const std::string& name, const InvalidControlHook& beforeInvalidReport = {});

}  // namespace lnr
