// A PT session over a scripted peer, on the fake clock.
#pragma once

#include <gtest/gtest.h>

#include "device/PTSession.h"
#include "byte_port.h"
#include "fake_clock.h"

namespace azro::testing::fingerprint {

class ScriptedSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(PTOpen(nullptr, port.Table(), &session), 0); }
  void TearDown() override { PTClose(session); }

  // The peer answers every frame it receives with the next of these byte strings (then nothing).
  void AnswerInTurn(std::vector<Bytes> answers) {
    auto queue = std::make_shared<std::deque<Bytes>>(answers.begin(), answers.end());
    port.SetResponder([queue](const Frame&) {
      if (queue->empty()) return Bytes{};
      Bytes next = queue->front();
      queue->pop_front();
      return next;
    });
  }
  // The payload of the n-th data frame the host sent, prefix included.
  Bytes SentPayload(std::size_t n) const {
    std::size_t seen = 0;
    for (const Frame& frame : port.frames) {
      if (frame.type == 0 && seen++ == n) return frame.payload;
    }
    return {};
  }

  FakeClock clock;
  ScriptedPort port;
  PTSession* session = nullptr;
};

}  // namespace azro::testing::fingerprint
