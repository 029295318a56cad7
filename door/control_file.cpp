/*
 * A run's DoorConfig is built in layers, later ones overwriting earlier ones: table defaults,
 * switches, the file's lines, then the switches that must beat the file. ReadControlFile keeps
 * that order and works on the shared Config() and DoorCommandLine(), so the command line must be
 * in place before it is called.
 */
#include "door/control_file.h"

#include <cerrno>
#include <optional>

#include "door/command_line.h"
#include "door/control_keys.h"
#include "door/error_report.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/platform/files.h"
#include "door/supervision.h"
#include "door/sysop_log.h"

namespace lnr {

// Starts from a fresh DoorConfig because the FOSSIL rows only ever turn their fields on, and
// because fields without a row would otherwise keep old values.
void SetControlDefaults(DoorConfig& config) {
  config = DoorConfig{};
  for (const ControlKeyRow& row : kControlKeys) row.toDoor(config, DefaultControlValue(row));
}

// A repeated key takes its last valid value. On InvalidParameter the lines before the bad one stay
// applied and those after it are not read.
ControlStatus ApplyControlLines(const std::vector<std::string>& lines, DoorConfig& config,
                                std::vector<std::string>* refused) {
  for (const std::string& text : lines) {
    const std::optional<ControlLineReading> line = ReadControlFileLine(text);
    if (!line) continue;
    const ControlKeyRow& row = kControlKeys[line->row];
    switch (line->outcome) {
      case ControlRead::Taken: row.toDoor(config, line->value); break;
      case ControlRead::Ignored: break;
      case ControlRead::Refused:
        if (refused) refused->push_back(ControlRefusalText(row));
        break;
      case ControlRead::Invalid: return ControlStatus::InvalidParameter;
    }
  }
  return ControlStatus::Ok;
}

std::string ControlFileNameWith(std::string_view name, std::string_view suffix) {
  suffix = suffix.substr(0, 2);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string(name) + std::string(suffix);
  return std::string(name.substr(0, dot)) + std::string(suffix) + std::string(name.substr(dot));
}

void ReadControlFile(const std::string& name, const InvalidControlHook& beforeInvalidReport) {
  DoorConfig& config = Config();
  SetControlDefaults(config);
  const CommandLine& cmd = DoorCommandLine();
  ApplyCommandLine(cmd, config);

  const std::string fileName = ControlFileNameWith(name, cmd.controlSuffix);
  std::vector<std::string> lines;
  const FileStatus read = ReadTextLines(fileName, lines);
  const int error = read.error;
  // The fallback is tried after any read failure, not just a missing file; the first file's error
  // is the one kept for the log.
  if (!read.Ok() && !ReadTextLines(std::string(kFallbackControlFile), lines).Ok()) {
    if (error != ENOENT)
      LogEvent(LogLevel::Error, "control file: cannot read " + fileName + ": " + ReadErrorText(error));
    const std::string upper = UpperAscii(fileName);
    const std::string dir = CurrentDirectory();
    DoorErrorReport("Configuration file, " + upper + ", is missing!");
    DoorErrorReport("Expecting it in: " + dir);
    DoorExit(1);
  }
  std::vector<std::string> refused;
  const ControlStatus status = ApplyControlLines(lines, config, &refused);
  // After the whole file: LOGFILE may name the log these lines go to.
  for (const std::string& why : refused) LogEvent(LogLevel::Error, "control file " + fileName + ": " + why);
  if (status != ControlStatus::Ok) {
    if (beforeInvalidReport) {
      // config lacks everything after the bad line, so a second one is filled line by line: each
      // call stops at its own line only, and a BBSTYPE further down still counts.
      DoorConfig fileSettings;
      SetControlDefaults(fileSettings);
      ApplyCommandLine(cmd, fileSettings);
      for (const std::string& line : lines) ApplyControlLines({line}, fileSettings);  // the bad one is skipped
      beforeInvalidReport(fileSettings);
    }
    DoorErrorReport("Invalid parameter");
    DoorExit(0);
  }
  // These come after the file because its CHARSET and BBSTYPE lines would otherwise undo /U, /L,
  // /F and /H.
  if (cmd.charset) config.charset = *cmd.charset;  // one shared file, a node's own switch
  if (cmd.mode == SessionMode::Local) config.DropFileType = kDropLocal;
  if (cmd.mode == SessionMode::Maintenance) config.DropFileType = kDropMaintenance;
  // Twelve characters just hold a name with a full suffix, such as LNROLL12.CTL.
  config.ControlFileName = fileName.substr(0, 12);
}

}  // namespace lnr
