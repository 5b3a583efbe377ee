/*
 * Carries one drive's commands over a user-client connection to its driver. Execute opens the
 * connection on demand, and Open first closes any old one, requires a platform entry of the driver
 * class and sends the handshake. Execute then checks the descriptor, turns it into a kernel
 * request, copies the status and sense into the caller's area and closes again. After a failed
 * call the connection ends through ReleaseConnection, without the close call. The handshake record
 * is keyed and masked before it goes out.
 */
#include "scsi/ScsiEnvironment.h"

#include <array>
#include <cstring>
#include <span>

#include <azro/drive_settings.h>

#include "platform/random_source.h"

namespace VelmoScsiLib {
namespace {

namespace user_client = azro::platform::user_client;
namespace wire = azro::wire;

bool IsOpen(const std::unique_ptr<user_client::Connection>& connection) {
  return connection && *connection != user_client::kNoConnection;
}

bool IsConsistent(const ScsiCommand& command) {
  // A buffer pointer and a non-zero length must come together: a pointer with length 0, or a
  // length without a pointer, is refused.
  if ((command.sBufferPt != nullptr) != (command.sBufferLength != 0)) return false;
  // No drive transfers more at once: refused before the call, as the user client would refuse it.
  if (command.sBufferLength > wire::kMaxTransferBytes) return false;
  // The descriptor holds no more than kCdbCapacity bytes; a longer length would read past it.
  return command.sCdbLength <= kCdbCapacity;
}

wire::KernelRequest MakeRequest(const ScsiCommand& command) {
  wire::KernelRequest request;
  // Only the first sCdbLength bytes are copied, and IsConsistent has already capped that length at
  // kCdbCapacity.
  std::memcpy(request.cdb.data(), command.sCdb, command.sCdbLength);
  request.cdbLength = static_cast<std::uint8_t>(command.sCdbLength);
  // The direction follows the buffer: without one, sWriteBl is ignored and nothing moves.
  if (command.sBufferPt == nullptr) {
    request.direction = wire::Direction::None;
  } else {
    request.direction = command.sWriteBl != 0 ? wire::Direction::ToDevice : wire::Direction::FromDevice;
  }
  request.kernelOption = static_cast<std::uint8_t>(command.sKernelOption);
  request.bufferLength = command.sBufferLength;
  return request;
}

}  // namespace

ScsiEnvironment::ScsiEnvironment(const VelmoSDK::SmartPtr<DriveInfo>& driveInfo) : mDriveInfo(driveInfo) {}

ScsiEnvironment::~ScsiEnvironment() { ScsiEnvironment::Close(); }

bool ScsiEnvironment::Open() {
  // A connection that is still open is closed first; if that close fails, Open fails and opens
  // nothing new.
  if (!Close()) return false;
  const auto& entry = mDriveInfo->mEntry;
  const auto* platformEntry = !entry ? nullptr : dynamic_cast<const DriveEntryMacOSX*>(entry.operator->());
  if (platformEntry == nullptr) return false;
  const auto service = platformEntry->mService;
  if (!azro::platform::registry::ConformsTo(service, kDriverServiceClass)) return false;

  mConnectionPt = std::make_unique<user_client::Connection>(user_client::kNoConnection);
  if (user_client::Open(service, 0, *mConnectionPt) != user_client::kSuccess) {
    mConnectionPt.reset();
    return false;
  }
  // The empty list goes through the virtual call to the most derived SendHandshake, so the driver
  // receives only the command class's tables.
  if (SendHandshake({})) return true;
  ReleaseConnection();
  return false;
}

bool ScsiEnvironment::Close() {
  if (!IsOpen(mConnectionPt)) {
    mConnectionPt.reset();
    return true;
  }
  const int code = user_client::CloseCall(*mConnectionPt);
  // The connection is given back also when the close call failed, so that nothing stays open;
  // the close call's failure still decides the result.
  const bool released = ReleaseConnection();
  return code == user_client::kSuccess && released;
}

bool ScsiEnvironment::ReleaseConnection() {
  const int code = IsOpen(mConnectionPt) ? user_client::ServiceClose(*mConnectionPt) : user_client::kSuccess;
  mConnectionPt.reset();
  return code == user_client::kSuccess;
}

bool ScsiEnvironment::Execute(ScsiCommand& command, ScsiStatusArea& status) {
  if (!IsOpen(mConnectionPt) && !Open()) return false;
  // Refused before any call: the connection is still in step and ends as usual.
  if (!IsConsistent(command)) {
    Close();
    return false;
  }

  const wire::KernelRequest request = MakeRequest(command);
  std::span<std::uint8_t> data(static_cast<std::uint8_t*>(command.sBufferPt), command.sBufferLength);
  wire::KernelReply reply;
  std::size_t received = 0;
  if (user_client::Command(*mConnectionPt, request, data, reply, received) != user_client::kSuccess) {
    ReleaseConnection();
    return false;
  }
  // mReceived changes only here, so a failed call leaves the count from the last command that got
  // through.
  mReceived = received;
  status[0] = reply.status;
  std::memcpy(&status[1], reply.sense.data(), reply.sense.size());
  // Even after a completed command the result is false when the close fails; the status area is
  // already filled either way.
  return Close();
}

bool ScsiEnvironment::SendHandshake(const std::vector<std::uint8_t>& bytes) {
  if (!IsOpen(mConnectionPt) && !Open()) return false;
  if (bytes.size() > wire::kHandshakeMaxData) return false;

  std::array<std::uint8_t, wire::kHandshakeSize> record{};
  const auto count = static_cast<std::uint16_t>(bytes.size());
  // Bytes 0 and 1 hold the count in host byte order and byte 2 holds the key. From byte 3 on comes
  // the payload XORed with the key, and then every byte of the record, padding included, gets the
  // mask.
  std::memcpy(record.data(), &count, sizeof count);
  // The key is always odd, one of 1, 3, 5 or 7: it takes the low three random bits and forces bit
  // 0 on.
  const auto key = static_cast<std::uint8_t>((azro::platform::NextRandom() & 0x07) | 0x01);
  record[2] = key;
  for (std::size_t i = 0; i < bytes.size(); ++i) record[3 + i] = bytes[i] ^ key;
  for (auto& byte : record) byte ^= azro::settings::kHandshakeWhiteningMask;

  return user_client::Handshake(*mConnectionPt, record) == user_client::kSuccess;
}

}  // namespace VelmoScsiLib
