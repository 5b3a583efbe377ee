// Faults of the secure channel that a test can switch on; the firmware reads them on every packet.
#pragma once

#include <cstdint>
#include <optional>

namespace azro::emulator {

enum class PacketDamage {
  None,
  Signature,  // the last signature byte is changed
  Checksum,   // the checksum's low byte is changed
  Seal,       // the first byte after the checksum is changed and the checksum made right again
};

enum class EchoFault {
  None,
  WrongByte,      // the echoed pass phrase differs in its first byte
  OneByteLonger,  // the right bytes, but a length field one too large
};

struct SecureChannelFaults {
  PacketDamage damageNextRequest = PacketDamage::None;  // once: the next packet the host writes, before it is checked
  PacketDamage damageNextAnswer = PacketDamage::None;   // once: the next answer, after it is sealed
  std::optional<std::uint8_t> keyAnswerType;            // the type the answer to 0x01 carries instead of 0x02
  bool withholdNoncesAnswer = false;                    // 0x03 is accepted but not answered
  EchoFault echoFault = EchoFault::None;
  std::optional<std::uint8_t> modeReplyValue;  // reported in 0x0E instead of the mode now set
};

}  // namespace azro::emulator
