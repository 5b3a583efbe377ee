// PTTransact against a scripted module: final answers, parts, GUI callback requests and their replies.
#include <gtest/gtest.h>

#include "device/LinkTransport.h"
#include "device/PTCommand.h"
#include "device/le_fields.h"
#include "scripted_session.h"

namespace azro::testing::fingerprint {
namespace {

// Fixture that scripts the module's side of one transaction and wraps PTTransact with a fixed
// command code of 0x123; value and received collect the two outputs.
class PTTransactTest : public ScriptedSessionTest {
 protected:
  // Frames the module sends in answer to the host's successive data frames; sequences follow the host's.
  void ModuleSays(std::vector<Bytes> payloads) {
    // The queue is held by a shared pointer so that the responder lambda, and any copy of it, pops
    // from one script that outlives this call.
    auto queue = std::make_shared<std::deque<Bytes>>(payloads.begin(), payloads.end());
    port.SetResponder([queue](const Frame& frame) {
      // Frames other than data frames get no reply, and an empty script means silence, which is
      // what the transport-failure test relies on.
      if (frame.type != 0 || queue->empty()) return Bytes{};
      Bytes payload = queue->front();
      queue->pop_front();
      // The reply reuses the host frame's sequence number, so the host sees it as the answer to
      // the frame it just sent.
      return DataFrame(frame.sequence, payload);
    });
  }
  PTResult Transact(std::uint32_t length) { return PTTransact(session, 0x123, length, &value, &received); }

  std::uint32_t value = 0;
  std::uint32_t received = 0;
};

// The fields are first, status and data length as three little-endian 32-bit words, then one byte
// and the data. The length's low byte is therefore at field offset 8, which the refusal test
// addresses as request[7 + 8].
Bytes GuiRequest(std::uint32_t first, std::uint32_t status, std::uint8_t byte, const Bytes& data) {
  Bytes fields;
  for (std::uint32_t v : {first, status, static_cast<std::uint32_t>(data.size())}) {
    // Least significant byte first; for example, 12 becomes 0C 00 00 00.
    for (int i = 0; i < 4; ++i) fields.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  fields.push_back(byte);
  fields.insert(fields.end(), data.begin(), data.end());
  // The third argument 2 is what makes this payload a GUI request that reaches the callback rather
  // than a final answer.
  return AnswerPayload(0, fields, 2);
}

// The first byte is 0x20 | kind. First parts and requests then carry a 16-bit little-endian value.
// For example, Part(kLinkKindRequest, {0, 0}, 2) gives {0x20|kind, 2, 0, 0, 0}.
Bytes Part(std::uint8_t kind, const Bytes& data, std::uint32_t value = 0) {
  Bytes payload{static_cast<std::uint8_t>(0x20 | kind)};
  if (kind == kLinkKindFirstPart || kind == kLinkKindRequest) {
    payload.push_back(static_cast<std::uint8_t>(value));
    payload.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  payload.insert(payload.end(), data.begin(), data.end());
  return payload;
}

TEST_F(PTTransactTest, HeaderCarriesTheCodeAndTheAnswerComesBack) {
  ModuleSays({AnswerPayload(0, {7, 8})});
  // This is the one command byte past the 4-byte header. Transact(5) sends 5 bytes: the two zero
  // bytes, the code 0x123 as 0x23 0x01, and this byte, all after the 3-byte prefix 0x28, 5, 0.
  session->workBuffer[4] = 0xEE;
  ASSERT_EQ(Transact(5), 0);
  EXPECT_EQ(SentPayload(0), (Bytes{0x28, 5, 0, 0x00, 0x00, 0x23, 0x01, 0xEE}));
  // 6 is the 4 header bytes plus the two answer bytes, which land at workBuffer + 4.
  EXPECT_EQ(value, 6u);
  EXPECT_EQ(received, 6u);
  EXPECT_EQ(Bytes(session->workBuffer + 4, session->workBuffer + 6), (Bytes{7, 8}));
}

TEST_F(PTTransactTest, CodeIsCutTo12Bits) {
  ModuleSays({AnswerPayload(0)});
  // 0xF40B keeps only its low 12 bits, 0x40B, sent as 0x0B 0x04. Null output pointers are
  // accepted.
  ASSERT_EQ(PTTransact(session, 0xF40B, 4, nullptr, nullptr), 0);
  EXPECT_EQ(SentPayload(0), (Bytes{0x28, 4, 0, 0, 0, 0x0B, 0x04}));
}

TEST_F(PTTransactTest, CommandSizeLimit) {
  ModuleSays({AnswerPayload(0)});
  // 2039 is the largest length accepted; the payload is that plus the 3-byte prefix, giving 2042.
  EXPECT_EQ(Transact(2039), 0);
  EXPECT_EQ(SentPayload(0).size(), 2042u);
  port.sent.clear();
  // One byte more is refused before anything is sent, and the session stays open.
  EXPECT_EQ(Transact(2040), kPTErrRequestTooLarge);
  EXPECT_TRUE(port.sent.empty());
  EXPECT_EQ(session->isOpen, 1u);
}

TEST_F(PTTransactTest, AnswerStatusesGoThroughTheErrorMap) {
  // Each status in the answer header is paired with the result PTTransact must return. A status
  // may pass through unchanged, as -1051 does, or map to a shared result, as -2000 and 5 both do.
  const std::pair<std::int16_t, PTResult> cases[] = {
      {-2410, -1041}, {-1051, -1051}, {-3000, -1057}, {-2000, -1001}, {5, -1001}, {-6, -1059}, {-502, -1038},
  };
  for (const auto& [status, result] : cases) {
    SCOPED_TRACE(status);
    ModuleSays({AnswerPayload(status, {1, 2, 3})});
    value = received = 0;
    EXPECT_EQ(Transact(4), result);
    // The outputs are written whenever the final answer arrived.
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(received, 7u);
  }
}

TEST_F(PTTransactTest, TransportFailuresGoThroughTheErrorMap) {
  EXPECT_EQ(Transact(4), kPTErrTimeout);        // nobody answers
  EXPECT_EQ(Transact(4), kPTErrCommunication);  // the link is dead now
}

TEST_F(PTTransactTest, AnswerShorterThanAnnouncedIsBad) {
  Bytes payload = AnswerPayload(0, Bytes(95, 0));  // 99 bytes
  // The header now announces 100 bytes while the payload carries 99.
  payload[1] = 100;
  ModuleSays({payload});
  EXPECT_EQ(Transact(4), kPTErrBadAnswer);
}

TEST_F(PTTransactTest, AnswerOfAKindNotExpectedIsBad) {
  // An answer may not start with a continuation part.
  ModuleSays({Part(kLinkKindMore, Bytes(8, 0))});
  EXPECT_EQ(Transact(4), kPTErrBadAnswer);
}

TEST_F(PTTransactTest, AnswerWithoutAWholeHeaderIsBad) {
  // A request-kind frame with only two bytes after its value cannot hold the 4-byte header.
  ModuleSays({Part(kLinkKindRequest, {0, 0}, 2)});
  EXPECT_EQ(Transact(4), kPTErrBadAnswer);
}

TEST_F(PTTransactTest, ThreePartsAreGatheredInOrder) {
  Bytes first = AnswerPayload(0, Bytes(6, 0xA1));  // 10 bytes with the header
  first[0] = 0x20 | kLinkKindFirstPart;
  // 60 is the announced total: 10 bytes in the first part, 20 in the second and 30 in the last.
  first[1] = 60;
  ModuleSays({first, Part(kLinkKindMore, Bytes(20, 0xB2)), Part(kLinkKindLast, Bytes(30, 0xC3))});
  ASSERT_EQ(Transact(4), 0);
  EXPECT_EQ(received, 60u);
  EXPECT_EQ(value, 60u);
  // Each further part is asked for with a one-byte host data frame, 0x30.
  EXPECT_EQ(SentPayload(1), (Bytes{0x30}));
  EXPECT_EQ(SentPayload(2), (Bytes{0x30}));
  const std::uint8_t* answer = session->workBuffer;
  EXPECT_EQ(Bytes(answer + 4, answer + 10), Bytes(6, 0xA1));
  EXPECT_EQ(Bytes(answer + 10, answer + 30), Bytes(20, 0xB2));
  EXPECT_EQ(Bytes(answer + 30, answer + 60), Bytes(30, 0xC3));
}

TEST_F(PTTransactTest, PartsBeyondTheWorkBufferAreRefused) {
  // The parts add up to 1004 + 1000 + 100 = 2104 bytes, which the test expects to run past the
  // work buffer.
  Bytes first = AnswerPayload(0, Bytes(1000, 1));
  first[0] = 0x20 | kLinkKindFirstPart;
  ModuleSays({first, Part(kLinkKindMore, Bytes(1000, 2)), Part(kLinkKindLast, Bytes(100, 3))});
  EXPECT_EQ(Transact(4), kPTErrBadAnswer);
}

TEST_F(PTTransactTest, EndlessEmptyPartsAreRefused) {
  Bytes first = AnswerPayload(0);
  first[0] = 0x20 | kLinkKindFirstPart;
  std::vector<Bytes> says{first};
  // kPTMaxAnswerParts + 5 empty continuations: the transaction must give up at the bound rather
  // than keep asking.
  for (std::uint32_t i = 0; i < kPTMaxAnswerParts + 5; ++i) says.push_back(Part(kLinkKindMore, {}));
  ModuleSays(says);
  EXPECT_EQ(Transact(4), kPTErrBadAnswer);
}

TEST_F(PTTransactTest, PartOfAKindNotExpectedIsBad) {
  Bytes first = AnswerPayload(0);
  first[0] = 0x20 | kLinkKindFirstPart;
  // A complete answer arrives where a continuation part was expected.
  ModuleSays({first, AnswerPayload(0)});
  EXPECT_EQ(Transact(4), kPTErrBadAnswer);
}

// Records each GUI callback call. answers scripts the answer byte set on each call, and result is
// what every call returns.
struct CallbackLog {
  struct Call {
    std::uint32_t first, status, zero;
    std::uint8_t presetAnswer, byte;
    Bytes data;
  };
  std::vector<Call> calls;
  std::vector<std::uint8_t> answers;  // what the callback sets, one per call
  std::int32_t result = 0;
};

std::int32_t Record(void* context, std::uint32_t first, std::uint8_t* answer, std::uint32_t status, std::uint8_t byte,
                    std::uint32_t zero, const PTDataBlock* data) {
  auto* log = static_cast<CallbackLog*>(context);
  // presetAnswer is read before the answer is overwritten, so it shows what the transaction put
  // there. When calls outnumber answers, the answer byte is left as preset.
  log->calls.push_back({first, status, zero, *answer, byte, Bytes(data->data, data->data + data->length)});
  if (log->calls.size() <= log->answers.size()) *answer = log->answers[log->calls.size() - 1];
  return log->result;
}

TEST_F(PTTransactTest, GuiRequestsAreServedBeforeTheFinalAnswer) {
  CallbackLog log;
  log.answers = {1, 1};
  ASSERT_EQ(PTSetGuiCallback(session, 0, 0, &Record, &log), 0);
  ModuleSays({GuiRequest(1, 12, 0x5A, {}), GuiRequest(2, 13, 0, {9, 8, 7}), AnswerPayload(0, {4, 4})});
  ASSERT_EQ(Transact(4), 0);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0].first, 1u);
  EXPECT_EQ(log.calls[0].status, 12u);
  EXPECT_EQ(log.calls[0].byte, 0x5A);
  // The transaction presets the answer byte to 1 before calling.
  EXPECT_EQ(log.calls[0].presetAnswer, 1);
  EXPECT_EQ(log.calls[0].zero, 0u);
  EXPECT_TRUE(log.calls[0].data.empty());
  EXPECT_EQ(log.calls[1].status, 13u);
  EXPECT_EQ(log.calls[1].data, (Bytes{9, 8, 7}));
  // Each request is answered by a host data frame whose last byte is the callback's answer byte.
  EXPECT_EQ(SentPayload(1), (Bytes{0x28, 5, 0, 0, 0, 0, 0x30, 1}));
  EXPECT_EQ(SentPayload(2), (Bytes{0x28, 5, 0, 0, 0, 0, 0x30, 1}));
  EXPECT_EQ(received, 6u);
}

TEST_F(PTTransactTest, CallbackAnswerByteAndResultDecideTheReply) {
  CallbackLog log;
  log.answers = {0};
  PTSetGuiCallback(session, 0, 0, &Record, &log);
  ModuleSays({GuiRequest(1, 12, 0, {}), AnswerPayload(-1)});
  Transact(4);
  EXPECT_EQ(SentPayload(1).back(), 0);

  log = CallbackLog{};
  log.answers = {1};
  // The frames are cleared so that SentPayload(1) counts from the second run's first frame.
  log.result = 1;  // a non-zero result stops, whatever the answer byte says
  ModuleSays({GuiRequest(1, 12, 0, {}), AnswerPayload(0)});
  port.frames.clear();
  session->isOpen = 1;
  Transact(4);
  EXPECT_EQ(SentPayload(1).back(), 0);
}

TEST_F(PTTransactTest, WithoutACallbackEveryRequestIsAnsweredGoOn) {
  // With no callback registered, the reply's answer byte is 1.
  ModuleSays({GuiRequest(1, 12, 0, {}), AnswerPayload(0)});
  ASSERT_EQ(Transact(4), 0);
  EXPECT_EQ(SentPayload(1), (Bytes{0x28, 5, 0, 0, 0, 0, 0x30, 1}));

  ModuleSays({GuiRequest(1, 12, 0, {}), AnswerPayload(0)});
  PTSetGuiCallback(session, 0, 0, &Record, nullptr);
  // Passing a null callback removes the previous one, restoring the default reply.
  PTSetGuiCallback(session, 0, 0, nullptr, nullptr);  // removed again
  port.frames.clear();
  ASSERT_EQ(Transact(4), 0);
  EXPECT_EQ(SentPayload(1).back(), 1);
}

TEST_F(PTTransactTest, GuiRequestRunningPastTheFrameIsRefused) {
  CallbackLog log;
  PTSetGuiCallback(session, 0, 0, &Record, &log);
  Bytes request = GuiRequest(1, 12, 0, {1, 2});
  request[7 + 8] = 3;  // announces 3 data bytes, carries 2
  ModuleSays({request});
  EXPECT_EQ(Transact(4), kPTErrBadAnswer);
  EXPECT_TRUE(log.calls.empty());

  Bytes huge = GuiRequest(1, 12, 0, {});
  // This is the length's most significant byte, giving 0xFF000000 or more, far past the frame.
  huge[7 + 11] = 0xFF;  // a length near 2^32
  ModuleSays({huge});
  EXPECT_EQ(Transact(4), kPTErrBadAnswer);

  // Six bytes are fewer than the 13 bytes of fields: three 4-byte words plus one byte.
  ModuleSays({AnswerPayload(0, {1, 2, 3, 4, 5, 6}, 2)});  // too short for the request's fields
  EXPECT_EQ(Transact(4), kPTErrBadAnswer);
  EXPECT_TRUE(log.calls.empty());
}

TEST(PTSetGuiCallback, NullSessionIsRefused) {
  EXPECT_EQ(PTSetGuiCallback(nullptr, 0, 0, nullptr, nullptr), kPTErrInvalidParameter);
}

}  // namespace
}  // namespace azro::testing::fingerprint
