/*
 * Keeps a process-wide table from connection numbers to the drive links opened through the current
 * drive host. Open must come first: it turns a service node into a drive, connects, and hands out
 * a number. Handshake, CloseCall and Command look that number up, wrap a selector and payload into
 * a call frame, send it over the link and return the drive's answer code. ServiceClose erases the
 * entry, which destroys its link. An unknown connection yields kBadArgument, and a link whose
 * exchange fails yields kNoDevice.
 */
#include "platform/user_client.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/drive_host.h"

namespace azro::platform::user_client {
namespace {

// Built on first use; the map owns each link, so erasing an entry destroys it.
std::map<Connection, std::unique_ptr<DriveLink>>& Links() {
  static std::map<Connection, std::unique_ptr<DriveLink>> links;
  return links;
}

// The last number handed out; Open only ever advances it.
Connection gLastConnection = kNoConnection;

DriveLink* Find(Connection connection) {
  auto it = Links().find(connection);
  return it == Links().end() ? nullptr : it->second.get();
}

// On a completed exchange the drive's own code is returned, so a drive failure reaches the caller
// as a nonzero code, not as kNoDevice.
int Call(Connection connection, wire::Selector selector, std::vector<std::uint8_t> payload, wire::AnswerFrame& answer) {
  DriveLink* link = Find(connection);
  if (link == nullptr) return kBadArgument;
  if (!link->Call(wire::CallFrame{selector, std::move(payload)}, answer)) return kNoDevice;
  return answer.code;
}

}  // namespace

int Open(registry::Handle service, std::uint32_t type, Connection& connection) {
  if (type != 0) return kBadArgument;
  auto drive = registry::DriveOf(service);
  if (!drive) return kBadArgument;
  auto link = CurrentDriveHost().Connect(*drive);
  if (!link) return kNoDevice;
  // Skips 0 after wrap-around and any number still open: after 0xFFFFFFFF the counter wraps to 0,
  // which is skipped, giving 1 unless 1 is still open.
  do {
    ++gLastConnection;
  } while (gLastConnection == kNoConnection || Links().contains(gLastConnection));
  Links().emplace(gLastConnection, std::move(link));
  connection = gLastConnection;
  return kSuccess;
}

int Handshake(Connection connection, std::span<const std::uint8_t, wire::kHandshakeSize> record) {
  wire::AnswerFrame answer;
  return Call(connection, wire::Selector::Handshake, {record.begin(), record.end()}, answer);
}

int CloseCall(Connection connection) {
  wire::AnswerFrame answer;
  return Call(connection, wire::Selector::Close, {}, answer);
}

int Command(Connection connection, const wire::KernelRequest& request, std::span<std::uint8_t> data,
            wire::KernelReply& reply, std::size_t& received) {
  received = 0;
  // With a direction, the span must match bufferLength exactly; with Direction::None the span's
  // size is not checked.
  if (request.direction != wire::Direction::None && data.size() != request.bufferLength) return kBadArgument;
  if (request.bufferLength > wire::kMaxTransferBytes) return kBadArgument;  // more than a drive transfers at once
  auto encoded = wire::EncodeRequest(request);
  std::vector<std::uint8_t> payload(encoded.begin(), encoded.end());
  // Only writes carry data after the encoded request; reads send the request alone.
  if (request.direction == wire::Direction::ToDevice) payload.insert(payload.end(), data.begin(), data.end());

  wire::AnswerFrame answer;
  int code = Call(connection, wire::Selector::Command, std::move(payload), answer);
  if (code != kSuccess) return code;
  // The reply record, then the data that came from the drive (at most the buffer's size).
  if (answer.payload.size() < wire::kKernelReplySize) return kBadArgument;
  // Only the fixed-size prefix is decoded; whatever follows it is the drive's data.
  auto decoded = wire::DecodeReply(std::span(answer.payload).first(wire::kKernelReplySize));
  std::span<const std::uint8_t> incoming = std::span(answer.payload).subspan(wire::kKernelReplySize);
  if (!decoded || incoming.size() > data.size()) return kBadArgument;
  // Data may come back only for FromDevice. For example, a 512-byte read answered with the reply
  // record and 200 bytes gives received = 200.
  if (!incoming.empty() && request.direction != wire::Direction::FromDevice) return kBadArgument;
  std::copy(incoming.begin(), incoming.end(), data.begin());
  received = incoming.size();
  reply = *decoded;
  return kSuccess;
}

// erase gives 1 only for a connection that is still open, so closing twice fails the second time.
int ServiceClose(Connection connection) { return Links().erase(connection) == 1 ? kSuccess : kBadArgument; }

std::size_t OpenConnections() { return Links().size(); }

}  // namespace azro::platform::user_client
