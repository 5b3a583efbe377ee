/*
 * Answers the firmware's fingerprint-module requests. Handle parses the u16 code and u16 size,
 * then routes the data by code. The two write codes feed the data into ModuleLink, a poll drains
 * ModuleLink's output under an answer code, and the session-state code records one byte in the
 * state. The fault knobs in mKnobs.faults can script poll answers or fake a failure, a slow boot
 * or noise. PowerCycle resets the command logic, the link and the poll counter; stored fingers and
 * the session state stay in the StateStore.
 */
#include "emulator/module/fingerprint_module.h"

#include "emulator/module/module_bytes.h"

namespace azro::emulator {
namespace {

constexpr std::uint16_t kWriteLast = 0xAB;
constexpr std::uint16_t kWriteMore = 0x1AB;
constexpr std::uint16_t kPoll = 0xAD;
constexpr std::uint16_t kSessionState = 0xAF;
constexpr std::size_t kMaxData = 384;

constexpr std::uint16_t kAnswerIdle = 0;
constexpr std::uint16_t kAnswerBlockComplete = 6;
// OR-ed with kAnswerBlockComplete, giving 0x106 while more blocks wait.
constexpr std::uint16_t kAnswerMorePending = 0x100;
constexpr std::uint16_t kAnswerNotReady = 8;
constexpr std::uint16_t kAnswerFailed = 22;
constexpr std::uint16_t kAnswerRefused = 0xFF;
constexpr std::uint8_t kNoise = 0x55;

}  // namespace

FingerprintModule::FingerprintModule(StateStore& state, ModuleClock& clock)
    : mState(state), mStore(state), mCommands(mStore, mKnobs, clock), mLink(mCommands, mKnobs.faults) {
  mState.Allow(kModuleSessionStateKey);  // absent until the host first tells it
}

void FingerprintModule::PowerCycle() {
  mCommands.Reset();
  mLink.Reset();
  mPollsSincePowerOn = 0;
}

std::optional<std::uint8_t> FingerprintModule::SessionState() const {
  auto bytes = mState.Get(kModuleSessionStateKey);
  // A stored value of any length other than one byte reads as no state.
  if (!bytes || bytes->size() != 1) return std::nullopt;
  return bytes->front();
}

std::vector<std::uint8_t> FingerprintModule::Answer(std::uint16_t code, std::span<const std::uint8_t> data) const {
  std::vector<std::uint8_t> out;
  // Code 6 with three data bytes, for example, gives 06 00 03 00 followed by the data.
  AppendLe(out, code, 2);
  AppendLe(out, static_cast<std::uint32_t>(data.size()), 2);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<std::uint8_t> FingerprintModule::Handle(std::span<const std::uint8_t> request) {
  // A request shorter than four bytes cannot hold the code and size fields.
  if (request.size() < 4) return Answer(kAnswerRefused);
  const auto code = static_cast<std::uint16_t>(ReadLe(request, 0, 2));
  const std::size_t size = ReadLe(request, 2, 2);
  // Because at least four bytes are known to be present, request.size() - 4 cannot wrap. Bytes
  // beyond the stated size are ignored.
  if (size > kMaxData || size > request.size() - 4) return Answer(kAnswerRefused);
  const auto data = request.subspan(4, size);
  switch (code) {
    case kWriteMore:
    // Both write codes are handled the same way here, and the link gets only the data.
    case kWriteLast: mLink.Receive(data); return Answer(kAnswerIdle);
    case kPoll: return Poll();
    case kSessionState:
      if (data.empty()) return Answer(kAnswerRefused);
      // Only the first data byte is stored.
      mState.Set(kModuleSessionStateKey, data.first(1));
      return Answer(kAnswerIdle);
    default: return Answer(kAnswerRefused);
  }
}

std::vector<std::uint8_t> FingerprintModule::Poll() {
  ModuleFaults& faults = mKnobs.faults;
  // Scripted answers come first, one per poll. They carry no data and do not advance the poll
  // counter.
  if (!faults.pollAnswers.empty()) {
    const std::uint16_t scripted = faults.pollAnswers.front();
    faults.pollAnswers.pop_front();
    return Answer(scripted);
  }
  if (faults.reportsFailure) return Answer(kAnswerFailed);
  // With notReadyPolls at 2, the first two polls after power-on answer 8 and the third one reaches
  // the link. neverReady keeps answering 8.
  if (faults.neverReady || mPollsSincePowerOn < faults.notReadyPolls) {
    ++mPollsSincePowerOn;
    return Answer(kAnswerNotReady);
  }
  ++mPollsSincePowerOn;
  if (faults.babble) {
    const std::vector<std::uint8_t> noise(kMaxData, kNoise);
    // The answer is 0x106 with 384 bytes of 0x55, and the link's real output is left undrained.
    return Answer(kAnswerBlockComplete | kAnswerMorePending, noise);
  }
  const ModuleLink::Chunk chunk = mLink.Poll(kMaxData);
  std::uint16_t answer = kAnswerIdle;
  // A complete block with more pending gives 0x106, and a complete block with nothing more gives
  // 6. An incomplete chunk answers 0 but still carries its bytes.
  if (chunk.blockComplete) answer = kAnswerBlockComplete | (chunk.morePending ? kAnswerMorePending : 0);
  return Answer(answer, chunk.bytes);
}

}  // namespace azro::emulator
