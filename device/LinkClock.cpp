#include "device/LinkClock.h"

#include "platform/clock.h"

std::uint32_t GetMilliseconds() { return platform::CurrentClock().Milliseconds(); }

void SleepMilliseconds(std::uint32_t aMilliseconds)
{
    if (aMilliseconds != 0) platform::CurrentClock().Sleep(aMilliseconds);
}
