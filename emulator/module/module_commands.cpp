/*
 * Runs the module's command set. Receive reads the 4-byte header (class in the top four bits, code
 * in bits 16-27, status in the low 16), passes GUI replies to the capture under way, and sends
 * every other message to Dispatch. Dispatch either sets mReady at once or starts a Pending swipe
 * capture. NextMessage is polled for output: a ready answer first, then the capture's sensor
 * reports as GUI requests, then the final answer from FinishPending once the capture ends.
 * mLastEnrolment carries a successful enrolment's finger over to a later Identify with zero
 * time-out or a StoreFinger without a template.
 */
#include "emulator/module/module_commands.h"

#include <algorithm>

#include "emulator/module/module_bytes.h"

namespace azro::emulator {
namespace {

constexpr std::size_t kHeader = 4;
// The byte value at offsets 9 and 10 of an Enroll message that asks for a slot or a template.
constexpr std::uint8_t kWanted = 8;
constexpr std::uint16_t kWantMatchData = 0x0400;
constexpr unsigned kEnrollSwipes = 3;
// A template record as the module hands it out: size, finger, reserved.
constexpr std::uint32_t kTemplateSize = 12;
// Written in the slot field when no slot was found or asked for.
constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
constexpr std::uint32_t kMatchScore = 100;

// Casting the status to u16 keeps a negative status such as -1 (0xFFFF) in the low half, with no
// sign bits spreading into the code or class. The code is masked to 12 bits.
std::vector<std::uint8_t> Header(MessageClass messageClass, std::uint16_t code, std::int16_t status) {
  std::vector<std::uint8_t> out;
  AppendLe(out,
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(messageClass)) << 28 |
               static_cast<std::uint32_t>(code & 0xFFF) << 16 | static_cast<std::uint16_t>(status),
           4);
  return out;
}

}  // namespace

ModuleCommands::ModuleCommands(FingerStore& store, ModuleKnobs& knobs, ModuleClock& clock)
    : mStore(store), mKnobs(knobs), mClock(clock) {}

void ModuleCommands::Reset() {
  mReady.reset();
  mPending.reset();
  mLastEnrolment.reset();
}

// True while a capture runs, no answer is waiting, and the capture is not waiting for a GUI reply.
bool ModuleCommands::Busy() const { return mPending && !mReady && !mPending->capture.AwaitingReply(); }

void ModuleCommands::Answer(std::int16_t status, std::span<const std::uint8_t> fields) {
  std::vector<std::uint8_t> out = Header(MessageClass::Command, mCommandCode, status);
  out.insert(out.end(), fields.begin(), fields.end());
  // Replaces any answer the host has not yet read.
  mReady = std::move(out);
}

void ModuleCommands::Receive(std::span<const std::uint8_t> message) {
  // Messages shorter than four bytes get no answer at all.
  if (message.size() < kHeader) return;  // nothing to answer to
  const std::uint32_t header = ReadLe(message, 0, 4);
  const auto messageClass = static_cast<MessageClass>(header >> 28);
  if (messageClass == MessageClass::GuiReply) {
    if (mPending && mPending->capture.AwaitingReply()) {
      // The reply counts as positive when its first data byte is nonzero. Replies that come when
      // no capture is waiting for one are dropped.
      mPending->capture.Reply(message.size() > kHeader && message[kHeader] != 0, mClock.Milliseconds());
    }
    return;
  }
  // A new command ends whatever was under way.
  mPending.reset();
  mReady.reset();
  mCommandCode = static_cast<std::uint16_t>((header >> 16) & 0xFFF);
  Dispatch(static_cast<ModuleCommand>(mCommandCode), message);
}

void ModuleCommands::Dispatch(ModuleCommand command, std::span<const std::uint8_t> message) {
  switch (command) {
    case ModuleCommand::Enroll: return Enroll(message);
    case ModuleCommand::Identify: return Identify(message);
    case ModuleCommand::StoreFinger: return StoreFinger(message);
    case ModuleCommand::DeleteFinger: return DeleteFinger(message);
    case ModuleCommand::SetFingerData: return SetFingerData(message);
    case ModuleCommand::FingerList: return FingerList();
    case ModuleCommand::WriteAppData: return WriteAppData(message);
    case ModuleCommand::ReadAppData: return ReadAppData(message);
  }
  // Reached only for codes outside the listed commands. The answer echoes the unknown code through
  // mCommandCode.
  Answer(module_status::kUnknownCommand);
}

std::optional<std::vector<std::uint8_t>> ModuleCommands::NextMessage() {
  if (mReady) {
    auto out = std::move(mReady);
    // Moving out of the optional leaves it engaged with an emptied vector, so it is reset to show
    // that nothing is ready.
    mReady.reset();
    return out;
  }
  if (!mPending) return std::nullopt;
  if (auto report = mPending->capture.NextReport(mClock.Milliseconds())) {
    // A GUI request: header, u32 swipe number, u32 report, u32 data length 0, and one zero byte,
    // 17 bytes in all.
    std::vector<std::uint8_t> out = Header(MessageClass::GuiRequest, mCommandCode, 0);
    AppendLe(out, mPending->capture.SwipeNumber(), 4);
    AppendLe(out, *report, 4);
    AppendLe(out, 0, 4);  // no data
    out.push_back(0);
    return out;
  }
  // Once the capture reports an outcome, the pending command is ended here and its final answer
  // returned.
  if (mPending->capture.Finished()) return FinishPending();
  return std::nullopt;
}

// 4: u32 time-out; 8: purpose; 9: slot wanted; 10: template wanted; 11 and an input: not used.
void ModuleCommands::Enroll(std::span<const std::uint8_t> message) {
  // Enroll reads bytes up to offset 10.
  if (message.size() < 11) return Answer(module_status::kInvalidParameter);
  // A new enrolment replaces the last one, also when it fails or is stopped: nothing is left to store.
  mLastEnrolment.reset();
  const std::uint32_t now = mClock.Milliseconds();
  // Three swipes, the time-out from offset 4, the knobs' swipe script, and a finger id that no
  // stored template has.
  mPending.emplace(Pending{
      ModuleCommand::Enroll,
      SwipeCapture(kEnrollSwipes, ReadLe(message, 4, 4), now, mKnobs.swipes, mKnobs.defaultSwipe, mStore.NewFinger()),
      message[9] == kWanted, message[10] == kWanted, 0});
}

// 4-15: zero; 16: u32 time-out (0: the last enrolment, no swipe); 20: u16 flags.
void ModuleCommands::Identify(std::span<const std::uint8_t> message) {
  if (message.size() < 22) return Answer(module_status::kInvalidParameter);
  const std::uint32_t timeoutMs = ReadLe(message, 16, 4);
  const auto flags = static_cast<std::uint16_t>(ReadLe(message, 20, 2));
  // With a zero time-out nothing is captured. The answer reports the slot holding the last
  // enrolled finger, or kNoSlot when it is not stored.
  if (timeoutMs == 0) {
    if (!mLastEnrolment) return Answer(module_status::kNotFound);
    mReady = IdentifyAnswer(mStore.SlotOf(*mLastEnrolment), flags);
    return;
  }
  // Identify waits for a single swipe.
  mPending.emplace(
      Pending{ModuleCommand::Identify,
              SwipeCapture(1, timeoutMs, mClock.Milliseconds(), mKnobs.swipes, mKnobs.defaultSwipe, mStore.NewFinger()),
              false, false, flags});
}

// The answer is 16 bytes: header, slot, and 8 zero bytes. When a slot was found and flag 0x0400 is
// set, slot and score 100 follow, making 24 bytes.
std::vector<std::uint8_t> ModuleCommands::IdentifyAnswer(std::optional<std::uint32_t> slot, std::uint16_t flags) const {
  std::vector<std::uint8_t> out = Header(MessageClass::Command, mCommandCode, module_status::kOk);
  AppendLe(out, slot.value_or(kNoSlot), 4);
  out.insert(out.end(), 8, 0);  // bytes 8-15: not used
  if (slot && (flags & kWantMatchData)) {
    AppendLe(out, *slot, 4);
    AppendLe(out, kMatchScore, 4);
  }
  return out;
}

// Without a template (6 bytes): the last enrolment. With one: 4: u32 1; 8: kind; 12: the template.
void ModuleCommands::StoreFinger(std::span<const std::uint8_t> message) {
  std::optional<std::uint32_t> finger;
  // The short form uses the last enrolment. The long form needs kind 3 at byte 8, length 12 at
  // byte 12, and at least 24 bytes; it takes the finger from offset 16.
  if (message.size() < 16) {
    if (message.size() < 6) return Answer(module_status::kInvalidParameter);
    if (!mLastEnrolment) return Answer(module_status::kNotFound);
    finger = mLastEnrolment;
  } else {
    const std::uint32_t kind = message[8];
    if (kind != 3 || ReadLe(message, 12, 4) != kTemplateSize || message.size() < 12 + kTemplateSize) {
      return Answer(module_status::kInvalidParameter);
    }
    finger = ReadLe(message, 16, 4);
  }
  const auto slot = mStore.Add(*finger);
  if (!slot) return Answer(module_status::kMemoryFull);
  // Only the short form uses up the last enrolment, and only after Add succeeds, so after
  // kMemoryFull it can be tried again.
  if (message.size() < 16) mLastEnrolment.reset();
  std::vector<std::uint8_t> fields;
  AppendLe(fields, *slot, 4);
  Answer(module_status::kOk, fields);
}

// 4: u32 slot.
void ModuleCommands::DeleteFinger(std::span<const std::uint8_t> message) {
  if (message.size() < 8) return Answer(module_status::kInvalidParameter);
  Answer(mStore.Remove(ReadLe(message, 4, 4)) ? module_status::kOk : module_status::kNotFound);
}

// 4: u32 slot; 8: u32 length; 12: data.
void ModuleCommands::SetFingerData(std::span<const std::uint8_t> message) {
  if (message.size() < 12) return Answer(module_status::kInvalidParameter);
  const std::uint32_t slot = ReadLe(message, 4, 4);
  const std::uint32_t length = ReadLe(message, 8, 4);
  // The length is checked against the bytes left after the header, so adding 12 to a large length
  // cannot wrap. It is also held to 128.
  if (length > message.size() - 12 || length > kMaxFingerData) return Answer(module_status::kInvalidParameter);
  // The slot is checked first so that an unknown slot answers kNotFound. With both of SetData's
  // failure cases ruled out, its result is not checked.
  const auto known = std::any_of(mStore.Fingers().begin(), mStore.Fingers().end(),
                                 [&](const StoredFinger& f) { return f.slot == slot; });
  if (!known) return Answer(module_status::kNotFound);
  mStore.SetData(slot, message.subspan(12, length));
  Answer(module_status::kOk);
}

// 4: u32 count; then per finger u32 slot, u32 length, the data; in slot order.
void ModuleCommands::FingerList() {
  // A copy, so sorting by slot leaves the store's order untouched.
  std::vector<StoredFinger> fingers = mStore.Fingers();
  std::sort(fingers.begin(), fingers.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
  std::vector<std::uint8_t> fields;
  AppendLe(fields, static_cast<std::uint32_t>(fingers.size()), 4);
  for (const StoredFinger& finger : fingers) {
    AppendLe(fields, finger.slot, 4);
    AppendLe(fields, static_cast<std::uint32_t>(finger.data.size()), 4);
    fields.insert(fields.end(), finger.data.begin(), finger.data.end());
  }
  Answer(module_status::kOk, fields);
}

// 4: u16 area; 8: u16 length; 12: data.
void ModuleCommands::WriteAppData(std::span<const std::uint8_t> message) {
  if (message.size() < 12) return Answer(module_status::kInvalidParameter);
  const auto area = static_cast<std::uint16_t>(ReadLe(message, 4, 2));
  // The length is a u16. SetArea refuses areas of 16 and above, and data over 2027 bytes.
  const std::uint32_t length = ReadLe(message, 8, 2);
  if (length > message.size() - 12 || !mStore.SetArea(area, message.subspan(12, length))) {
    return Answer(module_status::kInvalidParameter);
  }
  Answer(module_status::kOk);
}

// 4: u16 area. Answer: 4: u16 length; 6: 0; 8: data.
void ModuleCommands::ReadAppData(std::span<const std::uint8_t> message) {
  if (message.size() < 6) return Answer(module_status::kInvalidParameter);
  const auto data = mStore.Area(static_cast<std::uint16_t>(ReadLe(message, 4, 2)));
  // An unknown area is refused. A valid area with no state entry answers length 0.
  if (!data) return Answer(module_status::kInvalidParameter);
  std::vector<std::uint8_t> fields;
  AppendLe(fields, static_cast<std::uint32_t>(data->size()), 2);
  AppendLe(fields, 0, 2);
  fields.insert(fields.end(), data->begin(), data->end());
  Answer(module_status::kOk, fields);
}

std::vector<std::uint8_t> ModuleCommands::FinishPending() {
  // mPending is emptied first, so Busy and NextMessage see no capture while the answer is built.
  Pending pending = std::move(*mPending);
  mPending.reset();
  // Only called once the capture has finished; the copy keeps the outcome apart from the moved capture.
  const SwipeCapture::Outcome outcome = pending.capture.Finished().value_or(SwipeCapture::Outcome{});
  if (outcome.cancelled) {
    Answer(module_status::kCancelled);
  } else if (outcome.timedOut) {
    Answer(module_status::kEnrollTimeout);
  } else if (pending.command == ModuleCommand::Identify) {
    mReady = IdentifyAnswer(mStore.SlotOf(outcome.fingers.front()), pending.identifyFlags);
  } else if (std::adjacent_find(outcome.fingers.begin(), outcome.fingers.end(), std::not_equal_to<>()) !=
             outcome.fingers.end()) {
    Answer(module_status::kImagesDiffer);
  } else {
    const std::uint32_t finger = outcome.fingers.front();
    // Recorded before storing, so the enrolment can still be stored later even when memory is full
    // now.
    mLastEnrolment = finger;
    std::optional<std::uint32_t> slot;
    if (pending.wantSlot) {
      slot = mStore.Add(finger);
      // The memory-full answer replaces the OK answer below.
      if (!slot) Answer(module_status::kMemoryFull);
    }
    if (!pending.wantSlot || slot) {
      std::vector<std::uint8_t> fields;
      AppendLe(fields, slot.value_or(kNoSlot), 4);
      if (pending.wantTemplate) {
        // The template record has the form StoreFinger accepts: size 12, finger, reserved 0.
        AppendLe(fields, kTemplateSize, 4);
        AppendLe(fields, finger, 4);
        AppendLe(fields, 0, 4);
      }
      Answer(module_status::kOk, fields);
    }
  }
  // Every branch above sets mReady, so the dereference has a value.
  auto out = std::move(*mReady);
  mReady.reset();
  return out;
}

}  // namespace azro::emulator
