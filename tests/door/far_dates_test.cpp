// Dates past January 2038 on every target: a file's time as stat() gives it, and the system
// clock's conversions, whole on 32-bit boards too (64-bit time_t there).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "door/clock.h"

namespace lnr {
namespace {

struct FarDate {
  const char* Name;
  long long Seconds;  // since 1970, UTC
  int Year;
};

constexpr FarDate kFarDates[] = {
    {"the first second past 32-bit time", 2147483648LL, 2038},
    {"a leap day in 2040", 2214129600LL, 2040},
    {"past 32-bit unsigned time", 4294967296LL, 2106},
};

TEST(FarDates, FileTimesAndClockConversionsKeepTheYear) {
  const std::string path = testing::TempDir() + "lnr_far_date_" + std::to_string(getpid());
  for (const FarDate& d : kFarDates) {
    SCOPED_TRACE(d.Name);
    const time_t t = static_cast<time_t>(d.Seconds);
    ASSERT_EQ(static_cast<long long>(t), d.Seconds) << "time_t cannot hold it";
    struct tm tm {};
    ASSERT_NE(gmtime_r(&t, &tm), nullptr);
    EXPECT_EQ(tm.tm_year + 1900, d.Year);
    using std::chrono::system_clock;
    EXPECT_EQ(system_clock::to_time_t(system_clock::from_time_t(t)), t);

    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    SetDoorClock(nullptr);  // the system clock's file times
    EXPECT_EQ(DoorClock().FileMTime(path.c_str()), t);
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace lnr
