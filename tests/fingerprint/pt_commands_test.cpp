// The request bytes of every fingerprint command, their size limits, and how their answers are read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "device/PTCommands.h"
#include "scripted_session.h"

namespace azro::testing::fingerprint {
namespace {

// A PTDataBlock of the given bytes, in memory laid out as the caller's record.
struct DataBlock {
  // Puts the byte count in the first 32-bit word and the bytes right after it, the layout get()
  // reinterprets as a PTDataBlock; the buffer is released through std::free by the unique_ptr.
  explicit DataBlock(const Bytes& bytes)
      : storage(static_cast<std::uint32_t*>(std::malloc(4 + bytes.size() + 4)), &std::free) {
    storage.get()[0] = static_cast<std::uint32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t*>(storage.get() + 1));
  }
  const PTDataBlock* get() const { return reinterpret_cast<const PTDataBlock*>(storage.get()); }
  std::unique_ptr<std::uint32_t, decltype(&std::free)> storage;
};

// Fixture over a scripted port: a responder gets each frame the library sends and returns the
// bytes fed back to it.
class PTCommandsTest : public ScriptedSessionTest {
 protected:
  void ModuleAnswers(const Bytes& message) {
    // Only type-0 frames are answered, with a data frame that repeats the request's sequence
    // number; other frame types get no bytes back.
    port.SetResponder([message](const Frame& frame) {
      if (frame.type != 0) return Bytes{};
      return DataFrame(frame.sequence, message);
    });
  }
  // The first argument of AnswerPayload is the result code, as -2804 maps to kPTErrNotFound
  // further down; 0 is success.
  void ModuleAnswersOk(const Bytes& fields = {}) { ModuleAnswers(AnswerPayload(0, fields)); }
  // The command as it went out: the message after its three-byte prefix.
  Bytes Request() const {
    Bytes payload = SentPayload(0);
    // A payload shorter than the three-byte prefix gives an empty request, so a test compares
    // against nothing instead of iterating past the end.
    return payload.size() < 3 ? Bytes{} : Bytes(payload.begin() + 3, payload.end());
  }
  // The prefix value must announce the request length.
  std::uint32_t AnnouncedLength() const {
    Bytes payload = SentPayload(0);
    // The length is 18 bits: byte 1 low, byte 2 middle, and the low two bits of byte 0 on top. For
    // example, 2039 = 0x7F7 sits as 0xF7 in byte 1, 0x07 in byte 2 and 0 in those bits. At least
    // three payload bytes must have been sent.
    return payload[1] + payload[2] * 256u + (payload[0] & 3u) * 65536u;
  }
};

TEST_F(PTCommandsTest, WriteAppDataRequest) {
  ModuleAnswersOk();
  const Bytes data{0xDE, 0xAD, 0xBE};
  ASSERT_EQ(PTWriteAppData(session, 3, 3, data.data()), 0);
  // The 15 announced bytes are the whole request after the prefix: four leading bytes, the area 3
  // and length 3 as little-endian words, and the three data bytes.
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x0B, 0x04, 0x03, 0, 0, 0, 0x03, 0, 0, 0, 0xDE, 0xAD, 0xBE}));
  EXPECT_EQ(AnnouncedLength(), 15u);
}

TEST_F(PTCommandsTest, ReadAppDataRequestAndAnswer) {
  ModuleAnswersOk({0x03, 0x00, 0x00, 0x00, 0xA, 0xB, 0xC});
  std::uint16_t length = 0;
  std::uint8_t* data = nullptr;
  // Area 0x0103 goes out little-endian as 0x03, 0x01. The answer's first word gives the length 3,
  // and data points into the work buffer 8 bytes in, right after that word.
  ASSERT_EQ(PTReadAppData(session, 0x0103, &length, &data), 0);
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x0C, 0x04, 0x03, 0x01, 0, 0}));
  EXPECT_EQ(length, 3);
  EXPECT_EQ(data, session->workBuffer + 8);
  EXPECT_EQ(Bytes(data, data + 3), (Bytes{0xA, 0xB, 0xC}));
}

TEST_F(PTCommandsTest, ReadAppDataLengthPastTheAnswerIsRefused) {
  // The length word says 4 while only three bytes follow, so the read is refused and both outputs
  // keep their earlier values, 77 and null.
  ModuleAnswersOk({0x04, 0x00, 0x00, 0x00, 0xA, 0xB, 0xC});
  std::uint16_t length = 77;
  std::uint8_t* data = nullptr;
  EXPECT_EQ(PTReadAppData(session, 3, &length, &data), kPTErrBadAnswer);
  EXPECT_EQ(length, 77);
  EXPECT_EQ(data, nullptr);

  ModuleAnswersOk({0x00, 0x00});  // too short for its own length field's neighbours
  EXPECT_EQ(PTReadAppData(session, 3, &length, &data), kPTErrBadAnswer);
}

TEST_F(PTCommandsTest, EnrollWithoutInput) {
  ModuleAnswersOk({0x07, 0, 0, 0, 0x11, 0x22});
  // The timeout 120000 = 0x1D4C0 goes out little-endian as 0xC0, 0xD4, 0x01, 0x00; the second
  // call's timeout 5 goes out as 5, 0, 0, 0. Asking for template and slot changes the two trailing
  // bytes.
  ASSERT_EQ(PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, 120000), 0);
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x02, 0x02, 0xC0, 0xD4, 0x01, 0x00, 0x03, 0x00, 0x00}));

  port.frames.clear();
  std::uint32_t slot = 0;
  std::uint8_t* templ = nullptr;
  ASSERT_EQ(PTEnroll(session, 3, 0, &templ, &slot, nullptr, 5), 0);
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x02, 0x02, 0x05, 0, 0, 0, 0x03, 0x08, 0x08}));
  // The slot comes from the answer's first word (7), and the template pointer is 8 bytes into the
  // work buffer, right after that word.
  EXPECT_EQ(slot, 7u);
  EXPECT_EQ(templ, session->workBuffer + 8);
  EXPECT_EQ(templ[0], 0x11);
}

TEST_F(PTCommandsTest, EnrollWithInput) {
  ModuleAnswersOk();
  DataBlock input({0x61, 0x62});
  // With an input block, the first argument 1 is sent as a full word, and the block's length word
  // 2 and its two bytes follow.
  ASSERT_EQ(PTEnroll(session, 1, 0, nullptr, nullptr, input.get(), 0), 0);
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x02, 0x02, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x61, 0x62}));
}

// Two bytes cannot hold the slot word, so the answer is refused and slot keeps 99.
TEST_F(PTCommandsTest, EnrollAnswerWithoutTheSlotFieldIsRefused) {
  ModuleAnswersOk({0x07, 0});
  std::uint32_t slot = 99;
  EXPECT_EQ(PTEnroll(session, 3, 0, nullptr, &slot, nullptr, 0), kPTErrBadAnswer);
  EXPECT_EQ(slot, 99u);
}

TEST_F(PTCommandsTest, EnrollHandsOutATemplateOnlyWhenTheAnswerHoldsOne) {
  struct Case {
    const char* name;
    Bytes fields;  // answer fields from byte 4 on
    bool holdsTemplate;
  };
  const Case cases[] = {
      {"slot field only", {0x07, 0, 0, 0}, false},
      {"one template byte", {0x07, 0, 0, 0, 0x11}, true},
      {"whole template record", {0x07, 0, 0, 0, 0x06, 0, 0, 0, 0xEE, 0xFF}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleAnswersOk(c.fields);
    std::uint32_t slot = 0;
    // templ starts non-null, so a case without a template must actively reset it to null rather
    // than leave it as it was.
    std::uint8_t* templ = reinterpret_cast<std::uint8_t*>(&slot);
    ASSERT_EQ(PTEnroll(session, 3, 0, &templ, &slot, nullptr, 0), 0);
    EXPECT_EQ(slot, 7u);
    EXPECT_EQ(templ, c.holdsTemplate ? session->workBuffer + 8 : nullptr);
  }
}

TEST_F(PTCommandsTest, StoreFingerTakesTheTemplateThatEnrollHandedBack) {
  // The template lies in the work buffer that the store request is built in.
  ModuleAnswersOk({0x07, 0, 0, 0, 0x0A, 0, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0x99});
  std::uint8_t* templ = nullptr;
  ASSERT_EQ(PTEnroll(session, 3, 0, &templ, nullptr, nullptr, 0), 0);
  ASSERT_NE(templ, nullptr);
  port.frames.clear();
  ModuleAnswersOk({0x09, 0, 0, 0});
  PTTemplateRef recordRef{};
  recordRef.kind = kPTTemplateRecord;
  recordRef.record = templ;
  std::uint32_t slot = 0;
  ASSERT_EQ(PTStoreFinger(session, &recordRef, &slot), 0);
  // The record's size word 0x0A counts itself, so 4 + 6 bytes go out: the six template bytes A1 to
  // A6, without the answer's trailing 0x99. The record survives even though it sat in the buffer
  // the request is built in.
  EXPECT_EQ(Request(), (Bytes{0,    0, 0x05, 0x02, 1,    0,    0,    0,    0x03, 0,   0, 0,  //
                              0x0A, 0, 0,    0,    0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
  EXPECT_EQ(slot, 9u);
}

TEST_F(PTCommandsTest, IdentifyRequestAndAnswers) {
  // The slot is the answer's first word. Match data, when asked for, starts 16 bytes into the work
  // buffer, after the slot and two further words.
  ModuleAnswersOk({0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB});
  std::int32_t slot = 0;
  ASSERT_EQ(PTIdentify(session, 0, 0, 0, 0, &slot, 0, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x0A, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(slot, 4);

  port.frames.clear();
  std::uint8_t* match = nullptr;
  // 0x01020304 goes out little-endian as 04 03 02 01, and the last argument 1 turns the final two
  // bytes from 0, 0 into 0x20, 0x04.
  ASSERT_EQ(PTIdentify(session, 0, 0, 0, 0, &slot, 0, 0, &match, 0x01020304, 1), 0);
  EXPECT_EQ(Request(),
            (Bytes{0, 0, 0x0A, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x20, 0x04}));
  EXPECT_EQ(match, session->workBuffer + 16);
  EXPECT_EQ(match[0], 0xAA);
}

TEST_F(PTCommandsTest, IdentifyWithNoMatchGivesSlotMinusOneAndNoMatchData) {
  // Slot word 0xFFFFFFFF reads as -1 through the signed slot, and match is reset to null from its
  // non-null start.
  ModuleAnswersOk({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
  std::int32_t slot = 0;
  std::uint8_t* match = reinterpret_cast<std::uint8_t*>(&slot);
  ASSERT_EQ(PTIdentify(session, 0, 0, 0, 0, &slot, 0, 0, &match, 0, 0), 0);
  EXPECT_EQ(slot, -1);
  EXPECT_EQ(match, nullptr);
}

TEST_F(PTCommandsTest, IdentifyAnswerTooShortIsRefused) {
  // Three bytes cannot hold the slot word, so slot stays 55. A found slot with nothing after its
  // word is refused when match data is requested.
  ModuleAnswersOk({0x04, 0, 0});
  std::int32_t slot = 55;
  EXPECT_EQ(PTIdentify(session, 0, 0, 0, 0, &slot, 0, 0, nullptr, 0, 0), kPTErrBadAnswer);
  EXPECT_EQ(slot, 55);

  ModuleAnswersOk({0x04, 0, 0, 0});  // a match but no match data
  std::uint8_t* match = nullptr;
  EXPECT_EQ(PTIdentify(session, 0, 0, 0, 0, &slot, 0, 0, &match, 0, 0), kPTErrBadAnswer);
}

TEST_F(PTCommandsTest, StoreFingerRequests) {
  ModuleAnswersOk({0x09, 0, 0, 0});
  std::uint32_t slot = 0;
  ASSERT_EQ(PTStoreFinger(session, nullptr, &slot), 0);
  // Without a template ref, only two zero bytes follow the four leading bytes. A reference sends a
  // word 1, a word 0x80 and then its reference bytes, of which A1 and A4 show their place.
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x05, 0x02, 0, 0}));
  EXPECT_EQ(slot, 9u);

  port.frames.clear();
  PTTemplateRef reference{};
  reference.kind = kPTTemplateReference;
  reference.reference[0] = 0xA1;
  reference.reference[3] = 0xA4;
  ASSERT_EQ(PTStoreFinger(session, &reference, &slot), 0);
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x05, 0x02, 1, 0, 0, 0, 0x80, 0, 0, 0, 0xA1, 0, 0, 0xA4}));

  port.frames.clear();
  const Bytes record{0x06, 0, 0, 0, 0xEE, 0xFF, 0x77};  // size word says 6 bytes
  PTTemplateRef recordRef{};
  recordRef.kind = kPTTemplateRecord;
  recordRef.record = record.data();
  ASSERT_EQ(PTStoreFinger(session, &recordRef, &slot), 0);
  // The size word 6 counts itself, so only 0xEE and 0xFF follow, and 0x77 is left out.
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x05, 0x02, 1, 0, 0, 0, 0x03, 0, 0, 0, 0x06, 0, 0, 0, 0xEE, 0xFF}));
}

TEST_F(PTCommandsTest, StoreFingerRefusesOtherTemplateKinds) {
  PTTemplateRef other{};
  // Kind 4 is neither reference nor record, so the call is refused before anything is sent.
  other.kind = 4;
  std::uint32_t slot = 0;
  EXPECT_EQ(PTStoreFinger(session, &other, &slot), kPTErrBadTemplateKind);
  EXPECT_TRUE(port.sent.empty());
}

TEST_F(PTCommandsTest, StoreFingerRefusesARecordSmallerThanItsSizeWord) {
  ModuleAnswersOk({1, 0, 0, 0});
  std::uint32_t slot = 0;
  PTTemplateRef ref{};
  ref.kind = kPTTemplateRecord;
  // Size words 0, 1 and 3 are below the four bytes the word itself takes, so each record is
  // refused with nothing sent.
  for (std::uint8_t size : {0, 1, 3}) {
    SCOPED_TRACE(static_cast<int>(size));
    const Bytes record{size, 0, 0, 0, 0xEE};
    ref.record = record.data();
    EXPECT_EQ(PTStoreFinger(session, &ref, &slot), kPTErrInvalidParameter);
  }
  EXPECT_TRUE(port.sent.empty());
  // The size word alone is the smallest record.
  const Bytes record{4, 0, 0, 0, 0xEE};
  ref.record = record.data();
  ASSERT_EQ(PTStoreFinger(session, &ref, &slot), 0);
  // Size 4 sends just the size word; the 0xEE after it is left out.
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x05, 0x02, 1, 0, 0, 0, 0x03, 0, 0, 0, 0x04, 0, 0, 0}));
}

TEST_F(PTCommandsTest, DeleteFingerRequest) {
  ModuleAnswersOk();
  ASSERT_EQ(PTDeleteFinger(session, 0x0A0B0C0D), 0);
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x06, 0x02, 0x0D, 0x0C, 0x0B, 0x0A, 0, 0}));
}

TEST_F(PTCommandsTest, SetFingerDataRequest) {
  ModuleAnswersOk();
  DataBlock data({1, 2, 3, 4, 5});
  ASSERT_EQ(PTSetFingerData(session, 2, data.get()), 0);
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x0B, 0x02, 2, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5}));
}

TEST_F(PTCommandsTest, FingerListRequestAndEntries) {
  // Two entries, the first without data: 8 bytes further on comes the next.
  ModuleAnswersOk({2, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'});
  std::uint8_t* list = nullptr;
  ASSERT_EQ(PTFingerList(session, &list), 0);
  // list points 4 bytes into the work buffer, at the count word. Each entry is a slot word, a
  // length word and that many data bytes, so the empty first entry ends at list + 4 + 8.
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x0D, 0x02}));
  EXPECT_EQ(list, session->workBuffer + 4);
  ASSERT_EQ(azro::device::FingerListCount(list), 2u);
  PTFingerListEntry entry{};
  const std::uint8_t* next = azro::device::ReadFingerListEntry(list + 4, &entry);
  EXPECT_EQ(entry.slot, 5u);
  EXPECT_EQ(entry.length, 0u);
  EXPECT_EQ(next, list + 12);
  azro::device::ReadFingerListEntry(next, &entry);
  EXPECT_EQ(entry.slot, 7u);
  EXPECT_EQ(Bytes(entry.data, entry.data + entry.length), (Bytes{'a', 'b', 'c'}));
}

TEST_F(PTCommandsTest, EmptyFingerList) {
  ModuleAnswersOk({0, 0, 0, 0});
  std::uint8_t* list = nullptr;
  ASSERT_EQ(PTFingerList(session, &list), 0);
  EXPECT_EQ(azro::device::FingerListCount(list), 0u);
}

TEST_F(PTCommandsTest, FingerListsRunningPastTheAnswerAreRefused) {
  // Each case lets a count or length reach past the answer's end, including values of 0xFFFFFFFF;
  // each must be refused with list left null.
  const std::pair<const char*, Bytes> cases[] = {
      {"no count", {}},
      {"count without entries", {1, 0, 0, 0}},
      {"entry header cut", {1, 0, 0, 0, 5, 0, 0, 0, 0}},
      {"entry data cut", {1, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 'a', 'b'}},
      {"huge entry length", {1, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& [name, fields] : cases) {
    SCOPED_TRACE(name);
    ModuleAnswersOk(fields);
    std::uint8_t* list = nullptr;
    EXPECT_EQ(PTFingerList(session, &list), kPTErrBadAnswer);
    EXPECT_EQ(list, nullptr);
  }
}

TEST_F(PTCommandsTest, AnswerShorterThanAnnouncedIsRefusedByEveryCommand) {
  // A first part announcing 200 bytes, then a last part: only 12 arrive.
  Bytes first = AnswerPayload(0, {1, 0, 0, 0, 0, 0, 0, 0});
  // The low two bits of 0x2C are clear, so by the formula in AnnouncedLength the announced length
  // is exactly 200.
  first[0] = 0x2C;
  first[1] = 200;
  // The counter is shared by every copy of the responder and alternates the first part with the
  // one-byte last part, so each command meets the same short pair.
  auto parts = std::make_shared<int>(0);
  port.SetResponder([first, parts](const Frame& frame) {
    if (frame.type != 0) return Bytes{};
    return DataFrame(frame.sequence, (*parts)++ % 2 == 0 ? first : Bytes{0x20});
  });
  std::uint32_t slot = 0;
  std::int32_t signedSlot = 0;
  std::uint16_t length = 0;
  std::uint8_t* pointer = nullptr;
  DataBlock data({1});
  EXPECT_EQ(PTWriteAppData(session, 3, 1, data.get()->data), kPTErrBadAnswer);
  EXPECT_EQ(PTReadAppData(session, 3, &length, &pointer), kPTErrBadAnswer);
  EXPECT_EQ(PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, 0), kPTErrBadAnswer);
  EXPECT_EQ(PTIdentify(session, 0, 0, 0, 0, &signedSlot, 0, 0, nullptr, 0, 0), kPTErrBadAnswer);
  EXPECT_EQ(PTStoreFinger(session, nullptr, &slot), kPTErrBadAnswer);
  EXPECT_EQ(PTDeleteFinger(session, 1), kPTErrBadAnswer);
  EXPECT_EQ(PTSetFingerData(session, 1, data.get()), kPTErrBadAnswer);
  EXPECT_EQ(PTFingerList(session, &pointer), kPTErrBadAnswer);
  // A short answer is refused, but the session stays open.
  EXPECT_EQ(session->isOpen, 1u);
}

// Each call lacks the session or a required pointer, and each is refused before anything reaches
// the port. PTStoreFinger accepts a null ref elsewhere, so here only its null slot is at fault.
TEST_F(PTCommandsTest, RequiredPointersAreChecked) {
  std::uint16_t length = 0;
  std::uint8_t* pointer = nullptr;
  DataBlock data({1});
  const std::uint8_t byte = 0;
  EXPECT_EQ(PTWriteAppData(nullptr, 3, 1, &byte), kPTErrInvalidParameter);
  EXPECT_EQ(PTWriteAppData(session, 3, 1, nullptr), kPTErrInvalidParameter);
  EXPECT_EQ(PTReadAppData(session, 3, nullptr, &pointer), kPTErrInvalidParameter);
  EXPECT_EQ(PTReadAppData(session, 3, &length, nullptr), kPTErrInvalidParameter);
  EXPECT_EQ(PTReadAppData(nullptr, 3, &length, &pointer), kPTErrInvalidParameter);
  EXPECT_EQ(PTEnroll(nullptr, 3, 0, nullptr, nullptr, nullptr, 0), kPTErrInvalidParameter);
  EXPECT_EQ(PTIdentify(session, 0, 0, 0, 0, nullptr, 0, 0, nullptr, 0, 0), kPTErrInvalidParameter);
  EXPECT_EQ(PTStoreFinger(session, nullptr, nullptr), kPTErrInvalidParameter);
  EXPECT_EQ(PTDeleteFinger(nullptr, 1), kPTErrInvalidParameter);
  EXPECT_EQ(PTSetFingerData(session, 1, nullptr), kPTErrInvalidParameter);
  EXPECT_EQ(PTFingerList(session, nullptr), kPTErrInvalidParameter);
  EXPECT_EQ(PTFingerList(nullptr, &pointer), kPTErrInvalidParameter);
  EXPECT_TRUE(port.sent.empty());
}

TEST_F(PTCommandsTest, SizeLimits) {
  // One answer serves every case: the store reads its slot word, and the other commands only need
  // the ok result.
  ModuleAnswersOk({1, 0, 0, 0});  // a slot, for the store
  const Bytes big(2048, 0x5C);
  struct LimitCase {
    const char* name;
    std::function<PTResult(std::uint32_t)> send;
    std::uint32_t largest;  // caller bytes that still fit
    std::uint32_t fixed;    // request bytes besides them
  };
  // In each case largest + fixed is 2039 (2027 + 12, 2023 + 16), the largest request after the
  // prefix. One more caller byte gives kPTErrRequestTooLarge with nothing sent.
  const LimitCase cases[] = {
      {"application data",
       [&](std::uint32_t n) { return PTWriteAppData(session, 3, static_cast<std::uint16_t>(n), big.data()); }, 2027,
       12},
      {"finger data",
       [&](std::uint32_t n) {
         DataBlock block(Bytes(n, 1));
         return PTSetFingerData(session, 1, block.get());
       },
       2027, 12},
      {"enrolment input",
       [&](std::uint32_t n) {
         DataBlock block(Bytes(n, 1));
         return PTEnroll(session, 3, 0, nullptr, nullptr, block.get(), 0);
       },
       2023, 16},
      {"template record",
       [&](std::uint32_t n) {
         Bytes record(n, 0);
         // Two low bytes are enough since n is only 2027 or 2028; the upper bytes of the size word
         // stay 0, and the whole n-byte record counts as the template.
         record[0] = static_cast<std::uint8_t>(n);
         record[1] = static_cast<std::uint8_t>(n >> 8);
         PTTemplateRef ref{};
         ref.kind = kPTTemplateRecord;
         ref.record = record.data();
         std::uint32_t slot = 0;
         return PTStoreFinger(session, &ref, &slot);
       },
       2027, 12},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    port.frames.clear();
    ASSERT_EQ(c.send(c.largest), 0);
    EXPECT_EQ(Request().size(), 2039u);
    EXPECT_EQ(AnnouncedLength(), 2039u);
    port.frames.clear();
    port.sent.clear();
    EXPECT_EQ(c.send(c.largest + 1), kPTErrRequestTooLarge);
    EXPECT_TRUE(port.sent.empty());
  }
}

TEST_F(PTCommandsTest, WriteAppDataTakesDataFromTheWorkBuffer) {
  // The read hands back a pointer into the session's work buffer, and writing from that same
  // pointer must still send the five bytes unchanged.
  ModuleAnswersOk({0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o'});
  std::uint16_t length = 0;
  std::uint8_t* data = nullptr;
  ASSERT_EQ(PTReadAppData(session, 3, &length, &data), 0);
  port.frames.clear();
  ModuleAnswersOk();
  ASSERT_EQ(PTWriteAppData(session, 3, length, data), 0);
  EXPECT_EQ(Request(), (Bytes{0, 0, 0x0B, 0x04, 3, 0, 0, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(PTCommandsTest, FailedReadLeavesTheOutputsAlone) {
  // Result -2804 comes back as kPTErrNotFound, and on that failure length and data keep their
  // earlier values.
  ModuleAnswers(AnswerPayload(-2804));
  std::uint16_t length = 42;
  std::uint8_t* data = reinterpret_cast<std::uint8_t*>(&length);
  EXPECT_EQ(PTReadAppData(session, 3, &length, &data), kPTErrNotFound);
  EXPECT_EQ(length, 42);
  EXPECT_EQ(data, reinterpret_cast<std::uint8_t*>(&length));
}

}  // namespace
}  // namespace azro::testing::fingerprint
