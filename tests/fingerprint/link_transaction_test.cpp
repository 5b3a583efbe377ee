// One request and its answer over the link, against a peer scripted frame by frame.
#include <gtest/gtest.h>

#include "device/LinkTransport.h"
#include "device/PTMemory.h"
#include "scripted_session.h"

namespace azro::testing::fingerprint {
namespace {

class LinkTransactionTest : public ScriptedSessionTest {
 protected:
  // Wraps LinkTransaction so that each test reads the answer from answerLength, answerValue and
  // answerKind.
  PTResult Transact(std::uint32_t length, std::uint32_t value, std::uint8_t kind) {
    return LinkTransaction(session, length, value, kind, &answerLength, &answerValue, &answerKind);
  }
  // Counts, by type, the frames the library wrote since port.frames was last cleared, across all
  // transactions in that span.
  std::size_t FramesOfType(std::uint8_t type) const {
    std::size_t count = 0;
    for (const Frame& frame : port.frames) count += frame.type == type;
    return count;
  }
  // A one-part answer with the session's current sequence.
  Bytes Answer(const Bytes& data) {
    // A 0x28 prefix whose value is the data size, low byte first: the shape these tests use for a
    // plain one-part answer. It uses session->sequence so the frame carries the sequence the
    // library expects next.
    Bytes payload{0x28, static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(data.size() >> 8)};
    payload.insert(payload.end(), data.begin(), data.end());
    return DataFrame(session->sequence, payload);
  }

  std::uint32_t answerLength = 0;
  std::uint32_t answerValue = 0;
  // Starts at 0xFF so a test can see that the kind was written.
  std::uint8_t answerKind = 0xFF;
};

// The request prefix 0x2B holds 0x20, the kind's bits and the value's top two bits (0x3FFFF needs
// both), then the 16 lower bits low byte first. The answer prefix 0x2D 0x34 0x12 reads back as
// 0x11234, because its low two bits supply the 1 above the 16 bits. resendLength is the 6 bytes
// sent (3 of prefix, 3 of data), and the sequence moves from 0 to 1.
TEST_F(LinkTransactionTest, PrefixesAndAnswerRemovedPrefix) {
  AnswerInTurn({DataFrame(0, {0x2D, 0x34, 0x12, 0xAA, 0xBB})});
  const Bytes data{1, 2, 3};
  PTMemCopy(session->workBuffer, data.data(), data.size());
  ASSERT_EQ(Transact(3, 0x3FFFF, kLinkKindRequest), 0);
  EXPECT_EQ(SentPayload(0), (Bytes{0x2B, 0xFF, 0xFF, 1, 2, 3}));
  EXPECT_EQ(answerKind, kLinkKindFirstPart);
  EXPECT_EQ(answerValue, 0x11234u);
  EXPECT_EQ(answerLength, 2u);
  EXPECT_EQ(Bytes(session->workBuffer, session->workBuffer + 2), (Bytes{0xAA, 0xBB}));
  EXPECT_EQ(session->sequence, 1);
  EXPECT_EQ(session->resendLength, 6u);
  EXPECT_EQ(port.purges, 1);
}

// The More, Last and Continue kinds use one prefix byte with no value, so each sent payload is the
// data plus one byte. The three transactions expect sequences 0, 1 and 2 in turn.
TEST_F(LinkTransactionTest, OneBytePrefixKinds) {
  AnswerInTurn({DataFrame(0, {0x24, 7}), DataFrame(1, {0x20}), DataFrame(2, {0x30})});
  PTMemCopy(session->workBuffer, "\x07", 1);
  ASSERT_EQ(Transact(1, 0, kLinkKindMore), 0);
  EXPECT_EQ(SentPayload(0), (Bytes{0x24, 7}));
  EXPECT_EQ(answerKind, kLinkKindMore);
  EXPECT_EQ(answerLength, 1u);
  ASSERT_EQ(Transact(0, 0, kLinkKindLast), 0);
  EXPECT_EQ(SentPayload(1), (Bytes{0x20}));
  EXPECT_EQ(answerKind, kLinkKindLast);
  EXPECT_EQ(answerLength, 0u);
  ASSERT_EQ(Transact(0, 0, kLinkKindContinue), 0);
  EXPECT_EQ(SentPayload(2), (Bytes{0x30}));
  EXPECT_EQ(answerKind, kLinkKindContinue);
}

struct RefusedCase {
  const char* name;
  std::uint32_t length;
  std::uint32_t value;
  std::uint8_t kind;
};

// Each case fails a size or kind check before anything is written: 3 prefix bytes plus 2045, or 1
// plus 2047, passes the 2047-byte frame limit. isOpen is set back to 1 for each case because each
// refusal closes the port and clears it.
TEST_F(LinkTransactionTest, RefusedRequestsSendNothingAndCloseTheLink) {
  const RefusedCase cases[] = {
      {"value above 18 bits", 0, 0x40000, kLinkKindRequest},
      {"request of 2045 data bytes", 2045, 2045, kLinkKindRequest},
      {"first part of 2045 data bytes", 2045, 0, kLinkKindFirstPart},
      {"one-byte prefix with 2047 data bytes", 2047, 0, kLinkKindMore},
      {"continue with data", 1, 0, kLinkKindContinue},
      {"kind 0x14", 0, 0, 0x14},
      {"kind 0x18", 0, 0, 0x18},
      {"kind 0x1C", 0, 0, 0x1C},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    session->isOpen = 1;
    port.sent.clear();
    const int closesBefore = port.closes;
    EXPECT_EQ(Transact(c.length, c.value, c.kind), kPTErrCommunication);
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(port.closes, closesBefore + 1);
    EXPECT_EQ(session->isOpen, 0u);
  }
}

// The limits themselves are accepted: 3 + 2044 and 1 + 2046 each fill exactly 2047 bytes.
TEST_F(LinkTransactionTest, LargestRequestsAreSent) {
  AnswerInTurn({DataFrame(0, {0x28, 0, 0}), DataFrame(1, {0x28, 0, 0})});
  EXPECT_EQ(Transact(2044, 2044, kLinkKindRequest), 0);
  EXPECT_EQ(SentPayload(0).size(), 2047u);
  EXPECT_EQ(Transact(2046, 0, kLinkKindMore), 0);
  EXPECT_EQ(SentPayload(1).size(), 2047u);
}

// No answers are scripted, so the module stays silent. The library sends the same data frame, with
// the same sequence, once more, then times out and closes the link. A later transaction on the
// closed session is refused without sending anything and still counts as a close.
TEST_F(LinkTransactionTest, SilentModuleGetsOneResendThenTimeout) {
  PTMemCopy(session->workBuffer, "\x01\x02", 2);
  EXPECT_EQ(Transact(2, 2, kLinkKindRequest), kPTErrTimeout);
  ASSERT_EQ(FramesOfType(0), 2u);
  EXPECT_EQ(port.frames[0].payload, port.frames[1].payload);
  EXPECT_EQ(port.frames[0].sequence, port.frames[1].sequence);
  EXPECT_EQ(port.closes, 1);
  EXPECT_EQ(session->isOpen, 0u);

  port.sent.clear();
  EXPECT_EQ(Transact(0, 0, kLinkKindRequest), kPTErrCommunication);
  EXPECT_TRUE(port.sent.empty());
  EXPECT_EQ(port.closes, 2);
}

// Flipping a bit of the last byte breaks the CRC. The library asks again with a resend frame
// carrying sequence 0 and payload {0, 0}, and then accepts the intact copy that comes next.
TEST_F(LinkTransactionTest, DamagedAnswerIsFollowedByAResendRequest) {
  Bytes damaged = Answer({9});
  damaged[damaged.size() - 1] ^= 0x01;
  AnswerInTurn({damaged, Answer({9})});
  ASSERT_EQ(Transact(0, 0, kLinkKindRequest), 0);
  ASSERT_EQ(port.frames.size(), 2u);
  EXPECT_EQ(port.frames[1].type, kFrameResend);
  EXPECT_EQ(port.frames[1].sequence, 0);
  EXPECT_EQ(port.frames[1].payload, (Bytes{0, 0}));
  EXPECT_EQ(answerLength, 1u);
}

// A resend frame from the module makes the library send its last data frame again with the payload
// unchanged.
TEST_F(LinkTransactionTest, ModuleResendRequestGetsTheRequestAgain) {
  AnswerInTurn({EncodeFrameOfType(kFrameResend), Answer({})});
  PTMemCopy(session->workBuffer, "\x05", 1);
  ASSERT_EQ(Transact(1, 1, kLinkKindRequest), 0);
  ASSERT_EQ(port.frames.size(), 2u);
  EXPECT_EQ(port.frames[1].type, kFrameData);
  EXPECT_EQ(port.frames[1].payload, port.frames[0].payload);
}

// A query frame gets back a query frame with sequence 0 and the single byte 0 as payload, and the
// transaction then goes on to the real answer.
TEST_F(LinkTransactionTest, QueryIsAnsweredWithTheSingleByteZero) {
  AnswerInTurn({azro::emulator::EncodeFrame(kFrameQuery, 0, Bytes{0, 1, 0, 2, 0, 3}), Answer({})});
  ASSERT_EQ(Transact(0, 0, kLinkKindRequest), 0);
  ASSERT_EQ(port.frames.size(), 2u);
  EXPECT_EQ(port.frames[1].type, kFrameQuery);
  EXPECT_EQ(port.frames[1].sequence, 0);
  EXPECT_EQ(port.frames[1].payload, (Bytes{0}));
}

// Each of the two busy frames gets an empty busy acknowledgement after a 20 ms sleep, 40 ms in all
// on the clock.
TEST_F(LinkTransactionTest, BusyFramesAreAcknowledgedAfter20Milliseconds) {
  AnswerInTurn({EncodeFrameOfType(kFrameBusy), EncodeFrameOfType(kFrameBusy), Answer({})});
  const std::uint64_t sleptBefore = clock.Slept();
  ASSERT_EQ(Transact(0, 0, kLinkKindRequest), 0);
  ASSERT_EQ(port.frames.size(), 3u);
  for (int i : {1, 2}) {
    EXPECT_EQ(port.frames[i].type, kFrameBusyAck);
    EXPECT_EQ(port.frames[i].sequence, 0);
    EXPECT_TRUE(port.frames[i].payload.empty());
  }
  EXPECT_EQ(clock.Slept() - sleptBefore, 40u);
}

// The answer carries sequence 1 while the session expects 0. This is not repaired: the transaction
// fails and the link is closed.
TEST_F(LinkTransactionTest, WrongSequenceEndsTheTransaction) {
  AnswerInTurn({DataFrame(1, {0x28, 0, 0})});
  EXPECT_EQ(Transact(0, 0, kLinkKindRequest), kPTErrCommunication);
  EXPECT_EQ(session->isOpen, 0u);
}

// isOpen and sequence are reset for each case because each failure closes the link, and the
// scripted frame carries sequence 0.
TEST_F(LinkTransactionTest, MalformedAnswersEndTheTransaction) {
  const std::pair<const char*, Bytes> cases[] = {
      {"value prefix with only two bytes", {0x28, 0x00}},
      {"prefix bits not 001", {0x48, 0, 0}},
      {"empty payload", {}},
      {"continue with data", {0x30, 0x01}},
      {"refused kind 0x14", {0x34}},
  };
  for (const auto& [name, payload] : cases) {
    SCOPED_TRACE(name);
    session->isOpen = 1;
    session->sequence = 0;
    AnswerInTurn({DataFrame(0, payload)});
    EXPECT_EQ(Transact(0, 0, kLinkKindRequest), kPTErrCommunication);
  }
}

// Type 5 is not one the library handles, so it writes this trace line before failing.
TEST_F(LinkTransactionTest, UnknownFrameTypeIsTracedAndRefused) {
  AnswerInTurn({EncodeFrameOfType(5)});
  EXPECT_EQ(Transact(0, 0, kLinkKindRequest), kPTErrCommunication);
  EXPECT_EQ(port.traces.back(), "comment ca ?????\n");
}

// The sequence is four bits wide: 16 answered transactions carry 0 to 15, and the session is then
// back at 0.
TEST_F(LinkTransactionTest, SequenceWrapsAfterSixteenAnswers) {
  for (int i = 0; i < 16; ++i) {
    AnswerInTurn({Answer({})});
    ASSERT_EQ(Transact(0, 0, kLinkKindRequest), 0);
    EXPECT_EQ(port.frames.back().sequence, i);
  }
  EXPECT_EQ(session->sequence, 0);
}

// The busy frames never stop. The library gives up with a timeout once more than kLinkBusyLimitMs
// has passed, and within a second after that limit.
TEST_F(LinkTransactionTest, EndlessBusyFramesGiveUpAfterTheBusyLimit) {
  port.SetResponder([](const Frame&) { return EncodeFrameOfType(kFrameBusy); });
  const std::uint32_t before = clock.Milliseconds();
  EXPECT_EQ(Transact(0, 0, kLinkKindRequest), kPTErrTimeout);
  const std::uint32_t waited = clock.Milliseconds() - before;
  EXPECT_GT(waited, kLinkBusyLimitMs);
  EXPECT_LT(waited, kLinkBusyLimitMs + 1000);
}

// Each answer is damaged, so the library sends exactly kLinkRepairLimit resend requests and then
// fails with a communication error.
TEST_F(LinkTransactionTest, EndlessDamagedFramesGiveUpAfterTheRepairLimit) {
  Bytes damaged = Answer({});
  damaged.back() ^= 0x01;
  port.SetResponder([damaged](const Frame&) { return damaged; });
  EXPECT_EQ(Transact(0, 0, kLinkKindRequest), kPTErrCommunication);
  EXPECT_EQ(FramesOfType(kFrameResend), kLinkRepairLimit);
}

// The first data frame, plus one repeat for each of the kLinkRepairLimit resend requests the
// library honours before it gives up.
TEST_F(LinkTransactionTest, EndlessResendRequestsGiveUpAfterTheRepairLimit) {
  port.SetResponder([](const Frame&) { return EncodeFrameOfType(kFrameResend); });
  EXPECT_EQ(Transact(0, 0, kLinkKindRequest), kPTErrCommunication);
  EXPECT_EQ(FramesOfType(kFrameData), 1 + kLinkRepairLimit);
}

// Each transaction meets kLinkRepairLimit / 2 queries and as many damaged frames, with busy frames
// between them, and still succeeds. So busy frames do not use up the allowance, and the allowance
// starts afresh with each transaction.
TEST_F(LinkTransactionTest, RepairsAreCountedOverOneTransactionQueriesIncluded) {
  const Bytes query = azro::emulator::EncodeFrame(kFrameQuery, 0, Bytes{0, 1, 0, 2, 0, 3});
  // Each transaction may need the whole allowance, however the repairs are spread out.
  for (int transaction = 0; transaction < 2; ++transaction) {
    SCOPED_TRACE(transaction);
    Bytes damaged = Answer({});
    damaged.back() ^= 0x01;
    std::vector<Bytes> answers;
    for (std::uint32_t i = 0; i < kLinkRepairLimit / 2; ++i) {
      answers.insert(answers.end(), {query, EncodeFrameOfType(kFrameBusy), damaged});
    }
    answers.push_back(Answer({}));
    AnswerInTurn(answers);
    ASSERT_EQ(Transact(0, 0, kLinkKindRequest), 0);
  }
  // One more in a transaction, a query as much as a damaged frame, breaks the link.
  Bytes damaged = Answer({});
  damaged.back() ^= 0x01;
  std::vector<Bytes> answers;
  // Pairs of a query and a damaged frame, then one extra query: one repair past the allowance.
  for (std::uint32_t i = 0; i < kLinkRepairLimit / 2; ++i) answers.insert(answers.end(), {query, damaged});
  answers.insert(answers.end(), {query, Answer({})});
  AnswerInTurn(answers);
  // Cleared so the counts below cover only this transaction. The library answers kLinkRepairLimit
  // of the repairs, and the extra one ends the transaction and closes the link.
  port.frames.clear();
  EXPECT_EQ(Transact(0, 0, kLinkKindRequest), kPTErrCommunication);
  EXPECT_EQ(FramesOfType(kFrameQuery) + FramesOfType(kFrameResend), kLinkRepairLimit);
  EXPECT_EQ(session->isOpen, 0u);
}

}  // namespace
}  // namespace azro::testing::fingerprint
