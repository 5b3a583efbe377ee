/*
 * Keeps one Mersenne Twister engine per process, seeded from std::random_device at first use;
 * SeedRandom reseeds that same engine.
 */
#include "platform/random_source.h"

#include <random>

namespace azro::platform {
namespace {

std::mt19937& Engine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

}  // namespace

std::uint32_t NextRandom() { return static_cast<std::uint32_t>(Engine()()); }

void SeedRandom(std::uint32_t seed) { Engine().seed(seed); }

}  // namespace azro::platform
