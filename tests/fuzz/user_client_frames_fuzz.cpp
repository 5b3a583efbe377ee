// The user-client records and frames as either end reads them: the request and reply decoders, the drive's read
// of calls and the host's read of answers from a socket that carries the input and then closes.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "emulator/daemon/call_stream.h"
#include "platform/user_client_socket.h"
#include "wire/user_client_wire.h"

namespace {

using namespace azro::wire;
using azro::emulator::CallReadStatus;
using azro::emulator::ReadCall;
using azro::platform::user_client_socket::ReceiveAnswer;

// The input on a socket whose sender has gone, so that reads end with the input.
int SocketCarrying(std::span<const std::uint8_t> bytes) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
  if (!bytes.empty() && ::send(fds[0], bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size())) {
    std::abort();
  }
  ::close(fds[0]);
  return fds[1];
}

void ReadCalls(std::span<const std::uint8_t> bytes) {
  const int fd = SocketCarrying(bytes);
  CallFrame call;
  while (ReadCall(fd, call) == CallReadStatus::Read) {
    if (call.payload.size() > MaxCallPayload(call.selector)) std::abort();
  }
  ::close(fd);
}

void ReadAnswers(std::span<const std::uint8_t> bytes, std::size_t bound) {
  const int fd = SocketCarrying(bytes);
  AnswerFrame answer;
  while (ReceiveAnswer(fd, answer, bound)) {
    if (answer.payload.size() > bound) std::abort();
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  if (size >= kKernelRequestSize) {
    if (const auto request = DecodeRequest(input.first(kKernelRequestSize))) {
      if (DecodeRequest(EncodeRequest(*request))->bufferLength != request->bufferLength) std::abort();
      const auto bytes = EncodeRequest(*request);
      ReadAnswers(input, MaxAnswerPayload({Selector::Command, {bytes.begin(), bytes.end()}}));
    }
  }
  if (size >= kKernelReplySize) DecodeReply(input.first(kKernelReplySize));
  ReadCalls(input);
  return 0;
}
