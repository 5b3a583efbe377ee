// The framed link protocol between the command interface and the fingerprint module.
#pragma once

#include <cstdint>

#include "device/PTSession.h"

enum LinkFrameType : std::uint8_t {
  kFrameData = 0,
  kFrameResend = 2,
  kFrameBusy = 8,
  kFrameBusyAck = 9,
  kFrameQuery = 11,
};

enum LinkKind : std::uint8_t {
  kLinkKindLast = 0x00,
  kLinkKindMore = 0x04,
  kLinkKindRequest = 0x08,
  kLinkKindFirstPart = 0x0C,
  kLinkKindContinue = 0x10,
};

constexpr std::uint8_t kLinkStartByte = 0x02;
constexpr std::uint8_t kLinkEscapeByte = 0x10;
constexpr std::uint32_t kLinkMaxPayload = 2047;
constexpr std::uint32_t kLinkMaxValue = 0x3FFFF;
// Time allowed for the start of an answer frame.
constexpr std::uint32_t kLinkAnswerWaitMs = 1500;
// Pause before acknowledging a busy frame.
constexpr std::uint32_t kLinkBusyAckPauseMs = 20;
// A module may keep the host waiting with busy frames this long (an enrolment waits up to
// two minutes for swipes); after that it counts as gone.
constexpr std::uint32_t kLinkBusyLimitMs = 180000;
// Damaged frames, resend requests and queries, counted together over one transaction, before
// the link counts as broken; busy frames are bounded by time instead.
constexpr std::uint32_t kLinkRepairLimit = 16;

// Sends one message (the n data bytes at the start of the work buffer, with a prefix of the
// given kind and 18-bit value) and receives the answer message into the work buffer.
PTResult LinkTransaction(PTSession* aSessionPt, std::uint32_t aLength, std::uint32_t aValue, std::uint8_t aKind,
                         std::uint32_t* aAnswerLengthPt, std::uint32_t* aAnswerValuePt, std::uint8_t* aAnswerKindPt);

// One frame with the payload at the start of the work buffer.
PTResult LinkSendFrame(PTSession* aSessionPt, std::uint8_t aType, std::uint8_t aSequence, std::uint32_t aLength);
// One frame, its payload into the work buffer.
PTResult LinkReceiveFrame(PTSession* aSessionPt, std::uint8_t* aTypePt, std::uint8_t* aSequencePt,
                          std::uint32_t* aLengthPt);

// One stuffed byte out / in, updating the running CRC.
PTResult LinkPutByte(PTSession* aSessionPt, std::uint8_t aByte, std::uint16_t* aCrcPt);
PTResult LinkGetByte(PTSession* aSessionPt, std::uint8_t* aBytePt, std::uint16_t* aCrcPt);
