# The secure packet channel to the drive's firmware.
target_sources(azrodrive PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cAZROCrypto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cAZROCryptoPacket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cAZRODeviceSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_agreement.cpp
)
