// The host packet fuzz target's inputs reach behind the opener's checks: asked to, the target frames and seals
// random bytes so that the opener decrypts them, reads their lengths and accepts their seal.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "device/cAZROCrypto.h"
#include "host_packet_input.h"

namespace azro::testing {
namespace {

namespace input = host_packet_input;

struct Outcome {
  bool opened = false;
  bool decrypted = false;  // the opener took its chaining value from the packet
};

// A random packet whose total length (36 to 512) and message length are set, opened as the target opens it.
Outcome OpenRandomPacket(std::mt19937& random, std::uint8_t choice, bool messageFits) {
  std::vector<std::uint8_t> data(1 + 512);
  for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
  data[0] = choice;
  const std::size_t total = 36 + random() % (512 - 36 + 1);
  const std::size_t messageLength =
      messageFits ? 4 + random() % (std::min<std::size_t>(total - 1, 396) - 4 + 1) : total + random() % 8;
  std::uint8_t* packet = data.data() + 1;
  packet[8] = static_cast<std::uint8_t>(total >> 8);
  packet[9] = static_cast<std::uint8_t>(total);
  packet[32 + 2] = static_cast<std::uint8_t>(messageLength >> 8);
  packet[32 + 3] = static_cast<std::uint8_t>(messageLength);

  input::Input made = input::MakeInput(data.data(), data.size());
  std::array<std::uint8_t, 8> chain{};
  Outcome outcome;
  outcome.opened = cAZROCrypto::OpenPacket(made.packet.data(), input::kMacKey.data(),
                                           made.encrypted ? input::kEncKey.data() : nullptr, chain.data());
  outcome.decrypted = chain != std::array<std::uint8_t, 8>{};
  return outcome;
}

TEST(HostPacketFuzzInputTest, FramedAndSealedInputsGetPastTheChecks) {
  struct Case {
    const char* name;
    std::uint8_t choice;
    bool messageFits;
    Outcome expected;
  };
  const std::uint8_t framed = input::kFramed;
  const std::uint8_t sealed = input::kFramed | input::kSealed;
  const Case cases[] = {
      {"bytes as they come", 0, true, {false, false}},
      {"bytes as they come, key in force", input::kEncrypted, true, {false, false}},
      {"a seal asked for without the frame", input::kSealed, true, {false, false}},
      {"framed: refused at the seal", framed, true, {false, true}},
      {"framed and encrypted: refused at the seal", framed | input::kEncrypted, true, {false, true}},
      {"sealed", sealed, true, {true, true}},
      {"sealed and encrypted", sealed | input::kEncrypted, true, {true, true}},
      {"sealed, message longer than the packet", sealed, false, {false, true}},
      {"sealed and encrypted, message longer than the packet", sealed | input::kEncrypted, false, {false, true}},
  };
  std::mt19937 random(20261215);
  for (const Case& c : cases) {
    for (int i = 0; i < 50; ++i) {
      const Outcome outcome = OpenRandomPacket(random, c.choice, c.messageFits);
      ASSERT_EQ(outcome.opened, c.expected.opened) << c.name << ", packet " << i;
      ASSERT_EQ(outcome.decrypted, c.expected.decrypted) << c.name << ", packet " << i;
    }
  }
}

}  // namespace
}  // namespace azro::testing
