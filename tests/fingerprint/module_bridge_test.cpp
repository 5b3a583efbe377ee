// The module's request bridge as the firmware drives it: answer codes, chunks, polls, readiness,
// session state, and the module's power cycle when the drive is replugged.
#include <gtest/gtest.h>

#include "byte_port.h"
#include "emulator/drive/drive_firmware.h"
#include "fake_clock.h"
#include "emulator/module/fingerprint_module.h"
#include "emulator/core/state_store.h"

namespace azro::testing::fingerprint {
namespace {

using azro::emulator::FingerprintModule;

// A parsed bridge answer: its 16-bit code and the bytes after the 4-byte header.
struct Answer {
  std::uint16_t code;
  Bytes data;
};

class ModuleBridgeTest : public ::testing::Test {
 protected:
  // Builds a request the way the firmware sends it: the code and the data size, each 16 bits low
  // byte first, followed by the data.
  Answer Request(std::uint16_t code, const Bytes& data = {}) {
    Bytes request{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8),
                  static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(data.size() >> 8)};
    request.insert(request.end(), data.begin(), data.end());
    return Parse(module.Handle(request));
  }
  // Checks that the header's size field matches the bytes that follow, then reads the code low
  // byte first.
  static Answer Parse(const Bytes& raw) {
    EXPECT_GE(raw.size(), 4u);
    const std::uint16_t size = static_cast<std::uint16_t>(raw[2] | (raw[3] << 8));
    EXPECT_EQ(raw.size(), 4u + size);
    return {static_cast<std::uint16_t>(raw[0] | (raw[1] << 8)), Bytes(raw.begin() + 4, raw.end())};
  }

  FakeClock clock;
  azro::emulator::StateStore state{""};
  // Members are built in declaration order, so clock and state already exist when the module takes
  // them.
  FingerprintModule module{state, clock};
};

// The finger-list command frame worked out by hand (sequence 0).
const Bytes kListCommand{0x02, 0x00, 0x00, 0x07, 0x28, 0x04, 0x00, 0x00, 0x00, 0x0D, 0x10, 0x03, 0xFC, 0x6A};

// A poll (0xAD) with nothing queued answers code 0 and no data.
TEST_F(ModuleBridgeTest, IdleModuleAnswersPollsWithNothing) {
  const Answer answer = Request(0xAD);
  EXPECT_EQ(answer.code, 0);
  EXPECT_TRUE(answer.data.empty());
}

// notReadyPolls makes the first three polls answer 8. PowerCycle starts that count again from the
// knob, which keeps its value, and reportsFailure switches the answer to 22.
TEST_F(ModuleBridgeTest, ReadinessAfterPowerOn) {
  module.Knobs().faults.notReadyPolls = 3;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Request(0xAD).code, 8);
  EXPECT_EQ(Request(0xAD).code, 0);
  module.PowerCycle();
  EXPECT_EQ(Request(0xAD).code, 8);
  module.Knobs().faults.reportsFailure = true;
  EXPECT_EQ(Request(0xAD).code, 22);
}

// The refusals, each answering code 0xFF: a header under 4 bytes, a size field of 5 with 2 data
// bytes, over 384 data bytes, an unknown code, and 0xAF with no data.
TEST_F(ModuleBridgeTest, MalformedRequestsAreRefused) {
  EXPECT_EQ(Parse(module.Handle(Bytes{0xAD, 0x00})).code, 0xFF);                    // cut header
  EXPECT_EQ(Parse(module.Handle(Bytes{0xAB, 0x00, 0x05, 0x00, 1, 2})).code, 0xFF);  // size past the data
  EXPECT_EQ(Request(0xAB, Bytes(385, 0)).code, 0xFF);                               // more than 384 bytes
  EXPECT_EQ(Request(0x1234).code, 0xFF);                                            // unknown code
  EXPECT_EQ(Request(0xAF).code, 0xFF);                                              // session state without it
}

// SessionState is empty until 0xAF sets it, and the value is also written to the store under
// "module.session-state".
TEST_F(ModuleBridgeTest, SessionStateIsKept) {
  EXPECT_EQ(module.SessionState(), std::nullopt);
  EXPECT_EQ(Request(0xAF, {12}).code, 0);
  EXPECT_EQ(module.SessionState(), 12);
  EXPECT_EQ(state.Get("module.session-state"), Bytes{12});
}

// 0x1AB carries a chunk with more to come and 0xAB carries the last one. The module joins them
// into one frame and only then carries it out. A poll hands out the whole answer frame with code
// 6, and the poll after it is empty.
TEST_F(ModuleBridgeTest, ChunksMakeOneStreamAndPollsHandOutTheAnswer) {
  // The command frame cut across a "more" chunk and a "last" chunk.
  EXPECT_EQ(Request(0x1AB, Bytes(kListCommand.begin(), kListCommand.begin() + 5)).code, 0);
  EXPECT_EQ(Request(0xAB, Bytes(kListCommand.begin() + 5, kListCommand.end())).code, 0);
  const Answer answer = Request(0xAD);
  EXPECT_EQ(answer.code, 6);
  // An empty list: value 8, status 0, command 0x20D, count 0.
  const Bytes payload{0x28, 0x08, 0x00, 0x00, 0x00, 0x0D, 0x02, 0, 0, 0, 0};
  EXPECT_EQ(answer.data, azro::emulator::EncodeFrame(0, 0, payload));
  EXPECT_EQ(Request(0xAD).code, 0);  // nothing more
}

// However many repeats arrive, the module queues one frame: one resend request for the damaged
// commands, or one more copy of its answer for the host's resend requests. Sending 40 copies in
// 384-byte chunks splits frames across chunks.
TEST_F(ModuleBridgeTest, RequestsForTheSameFrameQueueOneFrame) {
  using azro::emulator::EncodeFrame;
  const Bytes resendRequest = EncodeFrame(2, 0, Bytes{0, 0});
  Bytes damaged = kListCommand;
  damaged.back() ^= 0xFF;
  struct Case {
    const char* name;
    bool answerFirst;  // the command is answered and its answer fetched before the repeats
    Bytes repeated;    // sent 40 times, in chunks of 384 bytes
    Bytes expected;    // all the module has to say afterwards
  };
  const Bytes answer = EncodeFrame(0, 0, Bytes{0x28, 0x08, 0x00, 0x00, 0x00, 0x0D, 0x02, 0, 0, 0, 0});
  const Case cases[] = {
      {"damaged frames: one request to send again", false, damaged, resendRequest},
      {"the host's resend requests: one more copy of the answer", true, resendRequest, answer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A power cycle starts each case with nothing left queued from the one before.
    module.PowerCycle();
    if (c.answerFirst) {
      Request(0xAB, kListCommand);
      EXPECT_EQ(Request(0xAD).data, answer);
    }
    Bytes stream;
    for (int i = 0; i < 40; ++i) stream.insert(stream.end(), c.repeated.begin(), c.repeated.end());
    for (std::size_t at = 0; at < stream.size(); at += 384) {
      const auto end = stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + 384));
      ASSERT_EQ(Request(0xAB, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at), end)).code, 0);
    }
    Bytes output;
    for (Answer polled = Request(0xAD); !polled.data.empty(); polled = Request(0xAD)) {
      output.insert(output.end(), polled.data.begin(), polled.data.end());
      // Bounds the polling loop if the module queued one frame per request.
      ASSERT_LE(output.size(), 40 * answer.size()) << "the module keeps every request";
    }
    EXPECT_EQ(output, c.expected);
  }
}

// A 1000-byte answer goes out as a frame whose payload is 3 bytes longer. Each poll before the
// last returns exactly 384 bytes with code 0, and the last returns the rest with code 6. Only the
// total size is compared.
TEST_F(ModuleBridgeTest, LongAnswersTakeSeveralPolls) {
  module.Knobs().faults.replaceNextAnswer = Bytes(1000, 0x44);
  Request(0xAB, kListCommand);
  Bytes received;
  Answer answer = Request(0xAD);
  while (answer.code == 0) {
    EXPECT_EQ(answer.data.size(), 384u);
    received.insert(received.end(), answer.data.begin(), answer.data.end());
    answer = Request(0xAD);
  }
  EXPECT_EQ(answer.code, 6);
  received.insert(received.end(), answer.data.begin(), answer.data.end());
  EXPECT_EQ(received.size(), azro::emulator::EncodeFrame(0, 0, Bytes(1003, 0x44)).size());
}

// With delayMs and statusGapMs at zero, the swipes need no waiting, and the clock stays at
// FakeClock's starting value of 5000.
TEST_F(ModuleBridgeTest, InstantSwipesForAutomatedUse) {
  module.Knobs().defaultSwipe.delayMs = 0;
  module.Knobs().defaultSwipe.statusGapMs = 0;
  // The enrolment command frame: time-out 0, purpose 3. Every status request is answered "go on".
  const Bytes command{0x28, 11, 0, 0, 0, 0x02, 0x02, 0, 0, 0, 0, 3, 0, 0};
  Request(0xAB, azro::emulator::EncodeFrame(0, 0, command));
  std::vector<std::uint32_t> statuses;
  // Each poll has to hold one intact frame carrying the next sequence modulo 16. The cap of 20
  // statuses bounds the loop if no final answer comes.
  for (std::uint8_t sequence = 0; statuses.size() < 20; ++sequence) {
    azro::emulator::FrameDecoder decoder;
    std::optional<azro::emulator::FrameDecoder::Result> frame;
    for (std::uint8_t byte : Request(0xAD).data) frame = decoder.Take(byte);
    ASSERT_TRUE(frame && frame->intact);
    ASSERT_EQ(frame->frame.sequence, sequence % 16);
    const Bytes& payload = frame->frame.payload;
    // A payload whose byte 6 has 2 as its high nibble is a status callback, with the status in
    // byte 11. Anything else is the final answer, whose status in bytes 3 and 4 must be 0.
    if ((payload[6] >> 4) != 2) {
      EXPECT_EQ(payload[3] | (payload[4] << 8), 0);  // the final answer: success
      break;
    }
    statuses.push_back(payload[11]);
    const Bytes reply{0x28, 5, 0, 0, 0, 0, 0x30, 1};
    // The "go on" reply takes the sequence after the callback's, wrapping at 16.
    Request(0xAB, azro::emulator::EncodeFrame(0, static_cast<std::uint8_t>((sequence + 1) % 16), reply));
  }
  EXPECT_EQ(statuses, (std::vector<std::uint32_t>{12, 33, 32, 0, 13, 33, 32, 0, 14, 33, 32, 0, 25}));
  EXPECT_EQ(clock.Milliseconds(), 5000u);  // nothing waited on the module's clock
}

class DriveFirmwareTest : public ::testing::Test {
 protected:
  struct Services final : azro::emulator::DriveServices {
    azro::emulator::StateStore& State() override { return state; }
    void Unlock() override {}
    azro::emulator::StateStore state{""};
  };
  FakeClock clock;
  Services services;
};

// Reset on the drive power-cycles its module, so the not-ready count starts again. Handle's first
// byte is the low byte of the answer code.
TEST_F(DriveFirmwareTest, UnpluggingPowerCyclesTheModule) {
  azro::emulator::DriveFirmware firmware(services, clock);
  firmware.Module().Knobs().faults.notReadyPolls = 1;
  const Bytes poll{0xAD, 0x00, 0x00, 0x00};
  EXPECT_EQ(firmware.Module().Handle(poll)[0], 8);
  EXPECT_EQ(firmware.Module().Handle(poll)[0], 0);
  firmware.Reset();
  EXPECT_EQ(firmware.Module().Handle(poll)[0], 8);
}

}  // namespace
}  // namespace azro::testing::fingerprint
