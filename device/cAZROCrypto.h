// The secure channel to a drive's firmware: 512-byte packets in the drive's packet sector, sealed with
// HMAC-SHA1 and, once a session is open, encrypted with two-key Triple DES in CBC mode; and the session
// protocol on top of them (key agreement, pass-phrase change, encryption mode, unlocking).
#pragma once

#include <cstdint>

class cAZRODevice;
struct evp_pkey_st;

class cAZROCrypto {
 public:
  cAZROCrypto();
  ~cAZROCrypto();
  cAZROCrypto(const cAZROCrypto&) = delete;
  cAZROCrypto& operator=(const cAZROCrypto&) = delete;

  void SetDevice(cAZRODevice* device);

  // Session protocol. ChangePassPhrase, SetMode and Unlock need an open session.
  bool OpenSession(const char* passPhrase);
  bool ChangePassPhrase(const char* newPassPhrase);
  bool SetMode(std::uint8_t mode);  // 0 DES, 1 Triple DES
  bool Unlock();

  // Packet layer. The message starts with its 4-byte header; a received message is copied as the
  // 396 bytes of the packet's message area into buffer (at least 396 bytes), or only checked when null.
  bool SendMessage(const std::uint8_t* message);
  bool ReceiveMessage(std::uint8_t* buffer);

  // Frames, seals and (when encKey is set) encrypts one message into packet; advances chainValue.
  static bool SealPacket(const std::uint8_t* message, const std::uint8_t* macKey, const std::uint8_t* encKey,
                         std::uint8_t* chainValue, std::uint8_t* packet);
  // Checks and opens a packet as read, in place; advances chainValue once the packet has been decrypted.
  static bool OpenPacket(std::uint8_t* packet, const std::uint8_t* macKey, const std::uint8_t* encKey,
                         std::uint8_t* chainValue);

  // HMAC-SHA1 with the full 20-byte digest; false only when the digest could not be computed.
  static bool Hmac(const std::uint8_t* data, std::uint16_t dataLength, const std::uint8_t* key, std::uint16_t keyLength,
                   std::uint8_t* digest);
  // Internet checksum over the packet's first total-length bytes (at most 512), taken as they stand.
  static std::uint16_t Checksum(const std::uint8_t* packet);
  // Two-key Triple DES, EDE, CBC, in place over the whole 8-byte blocks of at most 512 bytes.
  static bool Encrypt(std::uint8_t* data, const std::uint8_t* key, const std::uint8_t* iv, std::uint16_t length);
  static bool Decrypt(std::uint8_t* data, const std::uint8_t* key, const std::uint8_t* iv, std::uint16_t length);

 private:
  bool DeriveBaseKeys(const char* passPhrase, std::uint16_t length);
  bool InitKeyAgreement();
  bool ComputeSharedSecret(const std::uint8_t* devicePublicValue, std::uint8_t* secret);
  bool DeriveSessionKeys(const std::uint8_t* secret);
  bool SendPublicKey();
  bool ReceivePublicKey();
  bool SendNonces();
  bool SendNewPassPhrase(const char* passPhrase, std::uint16_t length);
  bool ReceivePassPhraseEcho(const char* passPhrase, std::uint16_t length);
  bool SendSetMode(std::uint8_t mode);
  bool ReKey(const char* passPhrase, std::uint16_t length);
  bool SessionOpen() const;
  void FreeSession();
  void FreeKeyAgreement();

  cAZRODevice* mDevicePt;
  std::uint8_t mBaseKey1[16];
  std::uint8_t mBaseKey2[16];
  std::uint8_t* mEncKeyPt;
  std::uint8_t* mMacKeyPt;
  evp_pkey_st* mlRSACtxtPt;
  std::uint8_t mHostNonce[16];
  std::uint8_t mDeviceNonce[16];
  std::uint8_t mChainValue[8];
};
