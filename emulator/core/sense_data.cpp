/*
 * Builds the drive's replies: a default-constructed reply for success, or CHECK CONDITION carrying
 * the fixed-format sense key, ASC and ASCQ.
 */
#include "emulator/core/sense_data.h"

namespace azro::emulator {

wire::KernelReply GoodReply() { return {}; }

wire::KernelReply CheckConditionReply(Sense sense) {
  wire::KernelReply reply;
  reply.status = kStatusCheckCondition;
  reply.sense[0] = 0x70;
  reply.sense[2] = sense.key;
  reply.sense[7] = wire::kSenseSize - 8;
  reply.sense[12] = sense.asc;
  reply.sense[13] = sense.ascq;
  return reply;
}

}  // namespace azro::emulator
