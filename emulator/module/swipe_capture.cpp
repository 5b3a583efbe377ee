/*
 * Steps a capture in turns. NextReport gives a prompt or sensor code once it is due, then waits in
 * AwaitReply until Reply says go on or stop. Reply then moves to a swipe, its next status, a retry
 * or the end. Swipes come off the caller's script deque, then the fallback. After the set count, a
 * summary code tells whether the fingers agree, and Finish publishes the outcome.
 */
#include "emulator/module/swipe_capture.h"

#include <algorithm>

#include "emulator/module/module_protocol.h"

namespace azro::emulator {
namespace {

// While nobody swipes, the prompt is shown again this often; it gives the host a chance to stop.
constexpr std::uint32_t kRepromptMs = 10000;

// A due test that survives a wrap of the 32-bit millisecond clock. With at 0xFFFFFFF0 and now
// 0x10, the difference is 32, so the time is reached. This holds while the two lie within 2^31 ms
// of each other.
bool Reached(std::uint32_t now, std::uint32_t at) { return static_cast<std::int32_t>(now - at) >= 0; }

}  // namespace

SwipeCapture::SwipeCapture(unsigned swipes, std::uint32_t timeoutMs, std::uint32_t now, std::deque<Swipe>& script,
                           Swipe fallback, std::uint32_t newFinger)
    : mSwipes(swipes),
      mTimeoutMs(timeoutMs),
      mStart(now),
      mScript(script),
      mFallback(std::move(fallback)),
      mNewFinger(newFinger) {}

std::uint32_t SwipeCapture::Prompt() const {
  if (mOutcome.fingers.empty()) return sensor_status::kSwipeFirst;
  // For three swipes the prompts run 12, 13, 14; a single swipe uses only 12.
  return mOutcome.fingers.size() + 1 == mSwipes ? sensor_status::kSwipeLast : sensor_status::kSwipeAgain;
}

std::uint32_t SwipeCapture::Ask(std::uint32_t code, Then then) {
  mStage = Stage::AwaitReply;
  mThen = then;
  return code;
}

void SwipeCapture::Finish() {
  mStage = Stage::Done;
  mFinished = mOutcome;
}

std::optional<std::uint32_t> SwipeCapture::NextReport(std::uint32_t now) {
  if (mStage == Stage::Done || mStage == Stage::AwaitReply) return std::nullopt;
  // The unsigned difference stays right across a clock wrap. While a reply is awaited, the
  // time-out is not checked.
  if (mTimeoutMs != 0 && now - mStart >= mTimeoutMs) {
    mOutcome.timedOut = true;
    Finish();
    return std::nullopt;
  }
  switch (mStage) {
    case Stage::Prompt: return Ask(Prompt(), Then::WaitForSwipe);
    case Stage::AwaitSwipe:
      if (!Reached(now, mDueAt)) return std::nullopt;
      if (mSwipe.never) {
        mDueAt = now + kRepromptMs;
        return Ask(Prompt(), Then::KeepWaiting);
      }
      mStage = Stage::Report;
      [[fallthrough]];
    case Stage::Report:
      if (!Reached(now, mDueAt)) return std::nullopt;
      // A swipe with no statuses counts at once, and the recursion gives the next prompt or the
      // summary in the same call.
      if (mSwipe.statuses.empty()) {
        CountSwipe();
        return NextReport(now);
      }
      return Ask(mSwipe.statuses[mStatusIndex], Then::NextStatus);
    case Stage::Summary: {
      // With one swipe the fingers always agree, so identification always reports kScanned.
      const bool same = std::all_of(mOutcome.fingers.begin(), mOutcome.fingers.end(),
                                    [&](std::uint32_t f) { return f == mOutcome.fingers.front(); });
      return Ask(same ? sensor_status::kScanned : sensor_status::kScanFailed, Then::Finish);
    }
    default: return std::nullopt;
  }
}

void SwipeCapture::Reply(bool goOn, std::uint32_t now) {
  if (mStage != Stage::AwaitReply) return;
  if (!goOn) {
    mOutcome.cancelled = true;
    Finish();
    return;
  }
  switch (mThen) {
    case Then::WaitForSwipe: TakeSwipe(now); break;
    case Then::KeepWaiting: mStage = Stage::AwaitSwipe; break;
    case Then::NextStatus: {
      // Example: with statuses {33, 5, 32, 0}, the index after 5 (a retry) is 2, so the same
      // finger is swiped again after delayMs and 32 and 0 follow. With {33, 5}, the index reaches
      // the end and the next swipe is taken.
      const bool retry = sensor_status::IsRetry(mSwipe.statuses[mStatusIndex]);
      ++mStatusIndex;
      if (retry) {
        RetrySwipe(now);
      } else if (mStatusIndex < mSwipe.statuses.size()) {
        mDueAt = now + mSwipe.statusGapMs;
        mStage = Stage::Report;
      } else {
        CountSwipe();
      }
      break;
    }
    case Then::Finish: Finish(); break;
  }
}

void SwipeCapture::TakeSwipe(std::uint32_t now) {
  if (mScript.empty()) {
    mSwipe = mFallback;
  } else {
    mSwipe = mScript.front();
    mScript.pop_front();
  }
  if (mSwipe.finger == 0) mSwipe.finger = mNewFinger;
  // Above every stored finger, as mNewFinger is.
  if (mSwipe.finger == kAnotherNewFingerEachSwipe) {
    // Example: with newFinger 7, the third such swipe becomes finger 9.
    mSwipe.finger = mNewFinger + static_cast<std::uint32_t>(mOutcome.fingers.size());
  }
  mStatusIndex = 0;
  mDueAt = now + mSwipe.delayMs;
  mStage = Stage::AwaitSwipe;
}

void SwipeCapture::RetrySwipe(std::uint32_t now) {
  if (mStatusIndex == mSwipe.statuses.size()) {
    TakeSwipe(now);
    return;
  }
  // The user swipes the same finger again; the sensor goes on with the statuses after the retry code.
  mDueAt = now + mSwipe.delayMs;
  mStage = Stage::AwaitSwipe;
}

void SwipeCapture::CountSwipe() {
  mOutcome.fingers.push_back(mSwipe.finger);
  mStage = mOutcome.fingers.size() == mSwipes ? Stage::Summary : Stage::Prompt;
}

}  // namespace azro::emulator
