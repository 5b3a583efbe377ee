// The user-client connection to a physical drive: SCSI commands go to its SCSI generic node through
// SG_IO. Linux has no driver that checks the handshake record: its form is checked here (size, count,
// key byte) and it is accepted locally; nothing of it goes to the drive.
#pragma once

#include <memory>
#include <string>

#include "platform/drive_host.h"

namespace azro::platform {

// A connection on the node, or null when it cannot be opened (gone, no rights, not a character device).
std::unique_ptr<DriveLink> OpenGenericNode(const std::string& node);

}  // namespace azro::platform
