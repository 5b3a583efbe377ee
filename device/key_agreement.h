// Diffie-Hellman on the 1024-bit MODP group of RFC 2409 (the second Oakley group), generator 2.
// Public values and shared secrets are 128-byte big-endian numbers, left-padded with zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct evp_pkey_st;

namespace azro::device::key_agreement {

constexpr std::size_t kValueSize = 128;

extern const std::uint8_t kGroupPrime[kValueSize];

// A new key pair on the group, the private value of full length; null on failure.
evp_pkey_st* GenerateKeyPair();
void FreeKeyPair(evp_pkey_st* keyPair);
// Size of the group in bytes.
int GroupSize(const evp_pkey_st* keyPair);
bool PublicValue(const evp_pkey_st* keyPair, std::uint8_t* value);
// Refuses peer values outside 2..p-2.
bool SharedSecret(evp_pkey_st* keyPair, const std::uint8_t* peerValue, std::uint8_t* secret);

}  // namespace azro::device::key_agreement
