/*
 * Generates the drive's Diffie-Hellman key pair and computes the shared secret with OpenSSL big
 * numbers. Generate draws a private value, and both Generate and SharedSecret pass the secret
 * exponent to ModExp. ModExp raises a base to that exponent modulo the group prime and returns a
 * fixed 128-byte result. Each big number is held by a unique_ptr whose deleter clears it before
 * freeing it, and a pair cleanses its private array when it is destroyed.
 */
#include "emulator/firmware/drive_key_agreement.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <memory>

namespace azro::emulator::secure {
namespace {

struct BnFree {
  void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
struct BnCtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// base^exponent mod p, as 128 bytes; the exponent is secret.
std::optional<GroupValue> ModExp(const BIGNUM* base, const GroupValue& exponent) {
  Bn p(BN_get_rfc2409_prime_1024(nullptr));
  Bn x(BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr));
  Bn result(BN_new());
  std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_new());
  if (!p || !x || !result || !ctx) return std::nullopt;
  // Sets the constant-time flag so the exponentiation's timing does not follow the bits of the
  // secret exponent.
  BN_set_flags(x.get(), BN_FLG_CONSTTIME);
  GroupValue out{};
  // BN_bn2binpad left-pads to 128 bytes and reports a failure only when the number does not fit.
  if (BN_mod_exp(result.get(), base, x.get(), p.get(), ctx.get()) != 1 ||
      BN_bn2binpad(result.get(), out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size())) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<DriveKeyPair> DriveKeyPair::Generate() {
  Bn p(BN_get_rfc2409_prime_1024(nullptr));
  Bn range(BN_new());
  Bn priv(BN_new());
  Bn generator(BN_new());
  // The private value is drawn from 2..p-2.
  if (!p || !range || !priv || !generator || BN_sub(range.get(), p.get(), BN_value_one()) != 1 ||
      BN_sub_word(range.get(), 2) != 1 || BN_priv_rand_range(priv.get(), range.get()) != 1 ||
      BN_add_word(priv.get(), 2) != 1 || BN_set_word(generator.get(), 2) != 1) {
    return std::nullopt;
  }
  DriveKeyPair pair;
  if (BN_bn2binpad(priv.get(), pair.mPrivate.data(), static_cast<int>(pair.mPrivate.size())) !=
      static_cast<int>(pair.mPrivate.size())) {
    return std::nullopt;
  }
  const auto pub = ModExp(generator.get(), pair.mPrivate);
  if (!pub) return std::nullopt;
  pair.mPublic = *pub;
  return pair;
}

DriveKeyPair::~DriveKeyPair() { OPENSSL_cleanse(mPrivate.data(), mPrivate.size()); }

std::optional<GroupValue> DriveKeyPair::SharedSecret(const GroupValue& peer) const {
  Bn p(BN_get_rfc2409_prime_1024(nullptr));
  Bn y(BN_bin2bn(peer.data(), static_cast<int>(peer.size()), nullptr));
  Bn upper(BN_new());
  if (!p || !y || !upper || BN_sub(upper.get(), p.get(), BN_value_one()) != 1) return std::nullopt;
  // Keeps y only when 1 < y < p-1, so the values 0, 1 and p-1 are refused before any
  // exponentiation.
  if (BN_cmp(y.get(), BN_value_one()) <= 0 || BN_cmp(y.get(), upper.get()) >= 0) return std::nullopt;
  return ModExp(y.get(), mPrivate);
}

}  // namespace azro::emulator::secure
