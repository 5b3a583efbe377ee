// The swipes of one enrolment (three) or identification (one): prompts and sensor reports for the
// host, paced by the module's clock and the swipe script, stopped by the host's answer or the time-out.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "emulator/module/module_knobs.h"

namespace azro::emulator {

class SwipeCapture {
 public:
  struct Outcome {
    bool cancelled = false;
    bool timedOut = false;
    std::vector<std::uint32_t> fingers;  // the finger of each counted swipe
  };

  // A timeoutMs of 0 waits without limit. The script is consumed swipe by swipe, then fallback is
  // used; newFinger stands for their "a new finger".
  SwipeCapture(unsigned swipes, std::uint32_t timeoutMs, std::uint32_t now, std::deque<Swipe>& script, Swipe fallback,
               std::uint32_t newFinger);

  // The next sensor report for the host, once it is due.
  std::optional<std::uint32_t> NextReport(std::uint32_t now);
  // The host's answer to the last report: go on, or stop.
  void Reply(bool goOn, std::uint32_t now);
  bool AwaitingReply() const { return mStage == Stage::AwaitReply; }
  // Which swipe is under way, from 1.
  std::uint32_t SwipeNumber() const { return static_cast<std::uint32_t>(mOutcome.fingers.size()) + 1; }
  const std::optional<Outcome>& Finished() const { return mFinished; }

 private:
  enum class Stage { Prompt, AwaitReply, AwaitSwipe, Report, Summary, Done };
  enum class Then { WaitForSwipe, KeepWaiting, NextStatus, Finish };

  std::uint32_t Prompt() const;
  void TakeSwipe(std::uint32_t now);
  // After a retry code: the same swipe's remaining statuses, else the next swipe; no new prompt.
  void RetrySwipe(std::uint32_t now);
  void CountSwipe();
  std::uint32_t Ask(std::uint32_t code, Then then);
  void Finish();

  unsigned mSwipes;
  std::uint32_t mTimeoutMs;
  std::uint32_t mStart;
  std::deque<Swipe>& mScript;
  Swipe mFallback;
  std::uint32_t mNewFinger;
  Stage mStage = Stage::Prompt;
  Then mThen = Then::WaitForSwipe;
  Swipe mSwipe;
  std::size_t mStatusIndex = 0;
  std::uint32_t mDueAt = 0;
  Outcome mOutcome;
  std::optional<Outcome> mFinished;
};

}  // namespace azro::emulator
