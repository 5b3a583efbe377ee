// Root of the SCSI command classes: one drive's description and a user-client connection to its driver.
// Every command opens a connection, hands-shake, sends the command and closes again; after a failed call the
// connection is given back without the close call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/user_client.h"
#include "scsi/DriveInfo.h"
#include "scsi/ScsiCommand.h"
#include "smartpointer"

namespace VelmoScsiLib {

// The driver service class our drives are published under.
inline constexpr char kDriverServiceClass[] = "com_Velmo_ScsiType00";

class ScsiEnvironment {
 public:
  explicit ScsiEnvironment(const VelmoSDK::SmartPtr<DriveInfo>& driveInfo);
  virtual ~ScsiEnvironment();
  ScsiEnvironment(const ScsiEnvironment&) = delete;
  ScsiEnvironment& operator=(const ScsiEnvironment&) = delete;

  virtual bool Open();
  virtual bool Close();
  // Ejects the drive's mounted volumes: true when one was ejected, or none is left to eject. Needs no
  // connection. No part of the tool calls it.
  virtual bool UnmountVolumes();
  // True when the command reached the device and came back; the status area then holds its outcome.
  virtual bool Execute(ScsiCommand& command, ScsiStatusArea& status);
  // Each command class puts its handshake bytes in front of the list and passes it on.
  virtual bool SendHandshake(const std::vector<std::uint8_t>& bytes);

  // Discovery: the drives the driver publishes, with their serial numbers and volumes.
  static bool ScanDevices(DriveInfoList& drives);
  static std::string ReadSerialNumber(azro::platform::registry::Handle object);
  static bool ScanVolumes(VelmoSDK::SmartPtr<DriveInfo>& drive);
  // Completion of one volume's eject: marks the eject context done when the request is its own.
  static void EjectCallback(std::uint32_t request, void* context, std::int32_t status, std::int32_t dissenter);

  // Bytes the device sent back in the last command that reached it (0 before any).
  std::size_t ReceivedLength() const { return mReceived; }

 protected:
  std::unique_ptr<azro::platform::user_client::Connection> mConnectionPt;  // null when closed
  VelmoSDK::SmartPtr<DriveInfo> mDriveInfo;

 private:
  // Ends the connection without the close call: after a failed call the drive may be gone or out of step.
  bool ReleaseConnection();

  std::size_t mReceived = 0;
};

}  // namespace VelmoScsiLib
