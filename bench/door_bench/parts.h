// The parts of door_bench, one per thing measured; main picks them with --only.
#pragma once

#include <string>
#include <vector>

namespace door_bench {

void BenchIdle(int seconds);
// callersOnly: only the game watched by no one and by callers of other nodes (--only watching).
void BenchMonitor(int idleSeconds, int reps, bool callersOnly = false);
void BenchStartup(int runs);
void BenchStartupLines(int runs);
void BenchTraffic(std::vector<double>& curveErr, std::vector<double>& ballErr);
void BenchWriteDiscipline();
void BenchMassif();
bool WriteHotText(const std::string& file);
bool BenchNodes(int nodes, int gamesEach, bool defaultPauses, std::vector<double>& curveErr,
                std::vector<double>& ballErr);
void BenchLeague();
void BenchReplays();
void BenchQuietKeysAlone(int visits);
void BenchNodesMixed(int nodes, const std::string& other);

}  // namespace door_bench
