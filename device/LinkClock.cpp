/*
 * Forwards the link transport's time and sleep calls to the platform's current clock.
 */
#include "device/LinkClock.h"

#include "platform/clock.h"

std::uint32_t GetMilliseconds() { return azro::platform::CurrentClock().Milliseconds(); }

void SleepMilliseconds(std::uint32_t aMilliseconds) {
  // A zero wait returns without reaching the clock.
  if (aMilliseconds != 0) azro::platform::CurrentClock().Sleep(aMilliseconds);
}
