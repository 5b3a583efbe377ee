#include "platform/generic_node_link.h"

#include <azro/drive_settings.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "wire/user_client_wire.h"

namespace azro::platform {
namespace {

// The host adapter's verdict (host_status): 0 the command went through; no connection means the
// device is gone. The driver byte is the low half of driver_status; "sense" only says sense data came.
constexpr unsigned kHostOk = 0x00;
constexpr unsigned kHostNoConnect = 0x01;
constexpr unsigned kDriverByteMask = 0x0F;
constexpr unsigned kDriverOk = 0x00;
constexpr unsigned kDriverSense = 0x08;
// How long the drive has for one command before the kernel aborts it.
constexpr unsigned kCommandTimeoutMs = 30000;
// Room for the longest sense data a device returns; the reply carries the first 18 bytes.
constexpr std::size_t kSenseCapacity = 32;

wire::AnswerFrame Answer(std::int32_t code) { return {code, {}}; }

// The record the library builds: its count of table bytes and its odd key byte below 8, once the
// whitening is taken off.
bool HandshakeFormIsValid(const std::vector<std::uint8_t>& record) {
  if (record.size() != wire::kHandshakeSize) return false;
  const auto plain = [&record](std::size_t i) {
    return static_cast<std::uint8_t>(record[i] ^ settings::kHandshakeWhiteningMask);
  };
  const std::size_t count = plain(0) | (plain(1) << 8);
  const std::uint8_t key = plain(2);
  return count <= wire::kHandshakeMaxData && key < 8 && (key & 1) != 0;
}

int SgDirection(wire::Direction direction) {
  switch (direction) {
    case wire::Direction::FromDevice: return SG_DXFER_FROM_DEV;
    case wire::Direction::ToDevice: return SG_DXFER_TO_DEV;
    case wire::Direction::None: break;
  }
  return SG_DXFER_NONE;
}

class GenericNodeLink final : public DriveLink {
 public:
  explicit GenericNodeLink(int fd) : mFd(fd) {}
  ~GenericNodeLink() override { ::close(mFd); }
  GenericNodeLink(const GenericNodeLink&) = delete;
  GenericNodeLink& operator=(const GenericNodeLink&) = delete;

  bool Call(const wire::CallFrame& call, wire::AnswerFrame& answer) override {
    switch (call.selector) {
      case wire::Selector::Handshake:
        mOpen = HandshakeFormIsValid(call.payload);
        answer = Answer(mOpen ? wire::kReturnSuccess : wire::kReturnRefused);
        return true;
      case wire::Selector::Close:
        if (!call.payload.empty()) break;
        mOpen = false;
        answer = Answer(wire::kReturnSuccess);
        return true;
      case wire::Selector::Command:
        if (!mOpen) {
          answer = Answer(wire::kReturnNotOpen);
          return true;
        }
        return Command(call.payload, answer);
    }
    answer = Answer(wire::kReturnBadArgument);
    return true;
  }

 private:
  // False when the drive is gone; any other failure is an answer with a failure code.
  bool Command(const std::vector<std::uint8_t>& payload, wire::AnswerFrame& answer) {
    const auto request = wire::DecodeCommandPayload(payload);
    if (!request) {
      answer = Answer(wire::kReturnBadArgument);
      return true;
    }
    std::array<std::uint8_t, wire::kMaxCdbLength> cdb = request->cdb;
    std::vector<std::uint8_t> buffer(payload.begin() + wire::kKernelRequestSize, payload.end());
    buffer.resize(request->bufferLength);
    std::array<std::uint8_t, kSenseCapacity> sense{};

    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.dxfer_direction = SgDirection(request->direction);
    io.cmd_len = request->cdbLength;
    io.cmdp = cdb.data();
    io.dxfer_len = request->bufferLength;
    io.dxferp = buffer.empty() ? nullptr : buffer.data();
    io.mx_sb_len = kSenseCapacity;
    io.sbp = sense.data();
    io.timeout = kCommandTimeoutMs;
    if (::ioctl(mFd, SG_IO, &io) < 0) {
      if (errno == ENODEV || errno == ENXIO) return false;
      answer = Answer(wire::kReturnError);
      return true;
    }
    if (io.host_status == kHostNoConnect) return false;
    const unsigned driverByte = io.driver_status & kDriverByteMask;
    if (io.host_status != kHostOk || (driverByte != kDriverOk && driverByte != kDriverSense)) {
      // Aborted, timed out or lost on the way: the command did not complete.
      answer = Answer(wire::kReturnError);
      return true;
    }

    wire::KernelReply reply;
    reply.status = io.status;
    std::copy_n(sense.begin(), std::min<std::size_t>(io.sb_len_wr, reply.sense.size()), reply.sense.begin());
    const auto encoded = wire::EncodeReply(reply);
    answer = {wire::kReturnSuccess, {encoded.begin(), encoded.end()}};
    if (request->direction == wire::Direction::FromDevice) {
      // What did not arrive is left out: a short read stays short.
      const std::size_t missing = std::clamp<std::int64_t>(io.resid, 0, buffer.size());
      answer.payload.insert(answer.payload.end(), buffer.begin(), buffer.end() - missing);
    }
    return true;
  }

  int mFd;
  bool mOpen = false;  // a handshake of the right form was given
};

}  // namespace

std::unique_ptr<DriveLink> OpenGenericNode(const std::string& node) {
  const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<GenericNodeLink>(fd);
}

}  // namespace azro::platform
