// The word the application stamps into the fingerprint module's application-data area 3 at each
// login, before writing the area back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

constexpr int configurationArea = 3;
constexpr std::uint32_t configurationWord = 0x00010003;
constexpr std::size_t configurationWordOffset = 24;

// Stores the word little-endian at bytes 24..27 of the area as read from the module. An area too
// short to hold it is left as it is (the write-back then carries only the area's own bytes).
// Returns whether the word was stored.
bool stampConfigurationWord(std::span<std::uint8_t> area);
