/*
 * Performs a Diffie-Hellman key agreement over one fixed group through OpenSSL's EVP interface.
 * GroupKey builds a key from the fixed prime and generator bytes, and can add a peer's public
 * value. GenerateKeyPair makes the local pair from those parameters. PublicValue exports the
 * pair's public value as exactly kValueSize bytes, and SharedSecret derives the secret from the
 * local pair and the peer's value. OpenSSL objects are held in unique_ptr wrappers so that every
 * early return frees them. Only the generated pair is handed out raw, to be released with
 * FreeKeyPair.
 */
#include "device/key_agreement.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/dh.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

namespace azro::device::key_agreement {

const std::uint8_t kGroupPrime[kValueSize] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC9, 0x0F, 0xDA, 0xA2, 0x21, 0x68, 0xC2, 0x34, 0xC4, 0xC6, 0x62,
    0x8B, 0x80, 0xDC, 0x1C, 0xD1, 0x29, 0x02, 0x4E, 0x08, 0x8A, 0x67, 0xCC, 0x74, 0x02, 0x0B, 0xBE, 0xA6, 0x3B, 0x13,
    0x9B, 0x22, 0x51, 0x4A, 0x08, 0x79, 0x8E, 0x34, 0x04, 0xDD, 0xEF, 0x95, 0x19, 0xB3, 0xCD, 0x3A, 0x43, 0x1B, 0x30,
    0x2B, 0x0A, 0x6D, 0xF2, 0x5F, 0x14, 0x37, 0x4F, 0xE1, 0x35, 0x6D, 0x6D, 0x51, 0xC2, 0x45, 0xE4, 0x85, 0xB5, 0x76,
    0x62, 0x5E, 0x7E, 0xC6, 0xF4, 0x4C, 0x42, 0xE9, 0xA6, 0x37, 0xED, 0x6B, 0x0B, 0xFF, 0x5C, 0xB6, 0xF4, 0x06, 0xB7,
    0xED, 0xEE, 0x38, 0x6B, 0xFB, 0x5A, 0x89, 0x9F, 0xA5, 0xAE, 0x9F, 0x24, 0x11, 0x7C, 0x4B, 0x1F, 0xE6, 0x49, 0x28,
    0x66, 0x51, 0xEC, 0xE6, 0x53, 0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

namespace {

constexpr std::uint8_t kGenerator[kValueSize] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2,
};

// Each deleter lets unique_ptr call the matching OpenSSL free function.
struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
struct BldFree {
  void operator()(OSSL_PARAM_BLD* bld) const { OSSL_PARAM_BLD_free(bld); }
};
struct ParamsFree {
  void operator()(OSSL_PARAM* params) const { OSSL_PARAM_free(params); }
};
struct CtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// The group's parameters, with the public value when one is given.
Key GroupKey(const std::uint8_t* publicValue, int selection) {
  // BN_bin2bn reads each table as a big-endian unsigned number of kValueSize bytes.
  Bn p(BN_bin2bn(kGroupPrime, kValueSize, nullptr));
  Bn g(BN_bin2bn(kGenerator, kValueSize, nullptr));
  Bn pub(publicValue != nullptr ? BN_bin2bn(publicValue, kValueSize, nullptr) : nullptr);
  std::unique_ptr<OSSL_PARAM_BLD, BldFree> bld(OSSL_PARAM_BLD_new());
  // Any failed allocation or push returns null. The public value is pushed only when one was
  // given.
  if (!p || !g || (publicValue != nullptr && !pub) || !bld ||
      !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_P, p.get()) ||
      !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_G, g.get()) ||
      (pub && !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, pub.get()))) {
    return nullptr;
  }
  std::unique_ptr<OSSL_PARAM, ParamsFree> params(OSSL_PARAM_BLD_to_param(bld.get()));
  Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
  EVP_PKEY* key = nullptr;
  // selection decides whether fromdata imports the parameters only or the public key as well.
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) <= 0) {
    return nullptr;
  }
  return Key(key);
}

}  // namespace

evp_pkey_st* GenerateKeyPair() {
  // Only the group parameters are imported here; keygen then makes both halves of the pair.
  Key group = GroupKey(nullptr, EVP_PKEY_KEY_PARAMETERS);
  if (!group) {
    return nullptr;
  }
  Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, group.get(), nullptr));
  EVP_PKEY* keyPair = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_generate(ctx.get(), &keyPair) <= 0) {
    return nullptr;
  }
  // The caller owns the pair and releases it with FreeKeyPair.
  return keyPair;
}

void FreeKeyPair(evp_pkey_st* keyPair) { EVP_PKEY_free(keyPair); }

// Returns the size OpenSSL reports for this pair.
int GroupSize(const evp_pkey_st* keyPair) { return EVP_PKEY_get_size(keyPair); }

bool PublicValue(const evp_pkey_st* keyPair, std::uint8_t* value) {
  BIGNUM* raw = nullptr;
  // get_bn_param allocates a new BIGNUM, which is freed through Bn.
  if (EVP_PKEY_get_bn_param(keyPair, OSSL_PKEY_PARAM_PUB_KEY, &raw) <= 0) {
    return false;
  }
  Bn pub(raw);
  // BN_bn2binpad left-pads with zeros to kValueSize bytes, and does not return kValueSize when the
  // value does not fit.
  return BN_bn2binpad(pub.get(), value, kValueSize) == static_cast<int>(kValueSize);
}

bool SharedSecret(evp_pkey_st* keyPair, const std::uint8_t* peerValue, std::uint8_t* secret) {
  // The peer's value is imported together with the same group parameters as the local pair.
  Key peer = GroupKey(peerValue, EVP_PKEY_PUBLIC_KEY);
  Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, keyPair, nullptr));
  // length starts as the capacity of the buffer. Derive replaces it with the count it wrote, which
  // must equal kValueSize.
  std::size_t length = kValueSize;
  // Without padding about one secret in 256 would come out shorter than the group.
  if (!peer || !ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_dh_pad(ctx.get(), 1) <= 0 ||
      EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) <= 0 || EVP_PKEY_derive(ctx.get(), secret, &length) <= 0 ||
      length != kValueSize) {
    return false;
  }
  return true;
}

}  // namespace azro::device::key_agreement
