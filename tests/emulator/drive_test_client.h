// A minimal host for the drive tests: builds handshake records and commands by hand and reads the answers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <azro/drive_settings.h>

#include "emulator/drive/emulated_drive.h"
#include "wire/user_client_wire.h"

namespace azro::emulator::testing {

// Handshake data bytes of the two command-class chains: each class puts its table reversed in front of its base's.
inline std::vector<std::uint8_t> GenericChain() {
  // Takes bytes 5 down to 0 of the generic table, a 6-byte chain announced with count 6.
  const auto& g = settings::kHandshakeTableGeneric;
  return {g[5], g[4], g[3], g[2], g[1], g[0]};
}

inline std::vector<std::uint8_t> CartridgeChain() {
  // The generic chain, then the vendor table's bytes 4 down to 0 and the cartridge table's first
  // byte: 6 + 5 + 1 = 12 bytes, the count GoodHandshake uses.
  auto bytes = GenericChain();
  const auto& v = settings::kHandshakeTableVendor;
  bytes.insert(bytes.end(), {v[4], v[3], v[2], v[1], v[0], settings::kHandshakeTableCartridge[0]});
  return bytes;
}

// The 35-byte record: count (little-endian), key, data XOR key, then everything XOR the mask.
inline std::vector<std::uint8_t> HandshakeRecord(const std::vector<std::uint8_t>& data, std::uint8_t key,
                                                 std::uint16_t count, std::uint8_t mask) {
  std::vector<std::uint8_t> record(wire::kHandshakeSize, 0);
  // The count is set apart from data.size(), so tests can announce more or fewer bytes than they
  // give.
  record[0] = static_cast<std::uint8_t>(count);
  record[1] = static_cast<std::uint8_t>(count >> 8);
  record[2] = key;
  // Copies at most kHandshakeMaxData bytes; record bytes past the data stay zero and get only the
  // mask, not the key.
  for (std::size_t i = 0; i < data.size() && i < wire::kHandshakeMaxData; ++i) {
    record[3 + i] = static_cast<std::uint8_t>(data[i] ^ key);
  }
  // The mask covers every byte, count and key included.
  for (auto& byte : record) byte ^= mask;
  return record;
}

inline std::vector<std::uint8_t> GoodHandshake() {
  // Key 5 with count 12, the length of the cartridge chain.
  return HandshakeRecord(CartridgeChain(), 5, 12, settings::kHandshakeWhiteningMask);
}

inline std::int32_t Handshake(DriveConnection& connection, const std::vector<std::uint8_t>& record) {
  return connection.Call({wire::Selector::Handshake, record}).code;
}

struct CommandResult {
  // -1 and 0xFF remain when the call fails or the answer is too short for a kernel reply, so such
  // a result never reads as a success with GOOD status.
  std::int32_t code = -1;
  std::uint8_t status = 0xFF;
  std::array<std::uint8_t, wire::kSenseSize> sense{};
  std::vector<std::uint8_t> data;

  // Fixed-format sense data: the sense key is the low nibble of byte 2, ASC and ASCQ are bytes 12
  // and 13.
  std::uint8_t SenseKey() const { return sense[2] & 0x0F; }
  std::uint8_t Asc() const { return sense[12]; }
  std::uint8_t Ascq() const { return sense[13]; }
};

inline CommandResult Command(DriveConnection& connection, std::vector<std::uint8_t> cdb, wire::Direction direction,
                             std::uint32_t bufferLength, std::span<const std::uint8_t> dataOut = {}) {
  wire::KernelRequest request;
  // The CDB goes to the front of the request's array; cdbLength tells how many of its bytes count.
  std::copy(cdb.begin(), cdb.end(), request.cdb.begin());
  request.cdbLength = static_cast<std::uint8_t>(cdb.size());
  request.direction = direction;
  request.kernelOption = 2;
  request.bufferLength = bufferLength;
  auto encoded = wire::EncodeRequest(request);
  wire::CallFrame call{wire::Selector::Command, {encoded.begin(), encoded.end()}};
  // Outgoing data follows the encoded request in the same payload.
  call.payload.insert(call.payload.end(), dataOut.begin(), dataOut.end());

  auto answer = connection.Call(call);
  CommandResult result;
  result.code = answer.code;
  if (answer.code != wire::kReturnSuccess || answer.payload.size() < wire::kKernelReplySize) return result;
  // The first kKernelReplySize bytes are the reply with status and sense; anything after them is
  // data from the device.
  auto reply = wire::DecodeReply(std::span(answer.payload).first(wire::kKernelReplySize));
  result.status = reply->status;
  result.sense = reply->sense;
  result.data.assign(answer.payload.begin() + wire::kKernelReplySize, answer.payload.end());
  return result;
}

// A 10-byte CDB with the address big-endian in bytes 2 to 5 and the count big-endian in bytes 7
// and 8; lba 33, count 1 gives 0,0,0,0x21 and 0,1.
inline std::vector<std::uint8_t> VendorCdb(std::uint8_t opcode, std::uint32_t lba, std::uint16_t count) {
  return {opcode,
          0,
          static_cast<std::uint8_t>(lba >> 24),
          static_cast<std::uint8_t>(lba >> 16),
          static_cast<std::uint8_t>(lba >> 8),
          static_cast<std::uint8_t>(lba),
          0,
          static_cast<std::uint8_t>(count >> 8),
          static_cast<std::uint8_t>(count),
          0};
}

inline CommandResult ReadSectors(DriveConnection& connection, std::uint32_t lba, std::uint16_t count) {
  // The buffer is count × 512 bytes; 34 sectors ask for 17408.
  return Command(connection, VendorCdb(0xD8, lba, count), wire::Direction::FromDevice, count * 512u);
}

inline CommandResult WriteSectors(DriveConnection& connection, std::uint32_t lba, std::span<const std::uint8_t> data) {
  // The CDB counts whole 512-byte sectors, while bufferLength and the data sent are the full span.
  const auto count = static_cast<std::uint16_t>(data.size() / 512);
  return Command(connection, VendorCdb(0xDA, lba, count), wire::Direction::ToDevice,
                 static_cast<std::uint32_t>(data.size()), data);
}

// An opened connection: handshake done.
inline std::unique_ptr<DriveConnection> Open(EmulatedDrive& drive) {
  auto connection = drive.Connect();
  // The handshake code is not checked here; tests that need it call Handshake themselves.
  Handshake(*connection, GoodHandshake());
  return connection;
}

}  // namespace azro::emulator::testing
