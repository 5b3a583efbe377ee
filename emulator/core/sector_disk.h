// A disk as the drive presents it to the host: a row of 512-byte sectors.
#pragma once

#include <array>
#include <cstdint>

namespace azro::emulator {

inline constexpr std::uint32_t kSectorSize = 512;
using Sector = std::array<std::uint8_t, kSectorSize>;

enum class WriteOutcome { Written, Protected, Failed };

class SectorDisk {
 public:
  virtual ~SectorDisk() = default;
  virtual std::uint32_t BlockCount() const = 0;
  // False when the medium failed; the host then sees a medium error.
  virtual bool Read(std::uint32_t lba, Sector& sector) = 0;
  virtual WriteOutcome Write(std::uint32_t lba, const Sector& sector) = 0;
};

}  // namespace azro::emulator
