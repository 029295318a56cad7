// The local calendar (the time zone as the system has it set).
#pragma once

#include <ctime>

namespace lnr {

// The local date and time of t into out (localtime_r); false when the system cannot tell it.
bool LocalTime(std::time_t t, std::tm& out);

}  // namespace lnr
