// What a test can make the fingerprint module do: the swipes a user makes and the module's faults.
// All of it is data, read by the module as it works.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace azro::emulator {

// A Swipe::finger: the swipes of an enrolment are then of different fingers.
inline constexpr std::uint32_t kAnotherNewFingerEachSwipe = 0xFFFFFFFF;

// One swipe over the sensor, as the module will see it.
struct Swipe {
  // Which finger is swiped; 0 stands for a finger the module has never seen (one per enrolment), and
  // kAnotherNewFingerEachSwipe for such a finger, another one at each counted swipe.
  std::uint32_t finger = 0;
  // Time from the module's prompt (or the previous swipe) to this swipe.
  std::uint32_t delayMs = 1500;
  // What the sensor reports about the swipe, in order. A retry code (1-11, 18, 28-30) ends an unusable
  // attempt that does not count: the module waits without prompting again, for the same finger swiped
  // again after delayMs when statuses follow the code (they are that attempt's), else for the next swipe.
  std::vector<std::uint32_t> statuses = {33, 32, 0};
  // Pause between two of those reports.
  std::uint32_t statusGapMs = 300;
  // The user never swipes: the module waits until its time-out or until the host stops it.
  bool never = false;
};

struct ModuleFaults {
  // The next polls are answered with these codes, one each and without data, before anything else.
  std::deque<std::uint16_t> pollAnswers;
  // Readiness after power-on: this many polls are answered "not ready" (8) first.
  std::uint32_t notReadyPolls = 0;
  bool neverReady = false;      // every poll is answered "not ready"
  bool reportsFailure = false;  // every poll is answered "failed" (22)
  // Each of these applies to the next so many data frames the module sends.
  std::uint32_t dropAnswers = 0;     // lost on the line
  std::uint32_t corruptAnswers = 0;  // sent with a wrong CRC; a resend request gets the good copy
  std::uint32_t wrongSequence = 0;   // sent with the sequence number after the right one
  // The next so many frames from the host are taken as damaged: the module asks for a resend.
  std::uint32_t corruptRequests = 0;
  // Busy frames the module sends before each answer it has ready (a busy storm).
  std::uint32_t busyBeforeAnswer = 0;
  // Every poll is answered with a full chunk of noise and "more pending": a module gone mad.
  bool babble = false;
  // Largest data of one part of an answer; 0: parts only when an answer does not fit one frame.
  std::uint32_t answerPartSize = 0;
  // The next answer message the module sends is replaced by these bytes (header included).
  std::optional<std::vector<std::uint8_t>> replaceNextAnswer;
};

struct ModuleKnobs {
  // Consumed one per swipe; when empty, every swipe is defaultSwipe.
  std::deque<Swipe> swipes;
  // By default a good swipe of a new finger at a person's pace; a daemon serving automated tests may
  // make it instant.
  Swipe defaultSwipe;
  ModuleFaults faults;
};

}  // namespace azro::emulator
