# Values the library shares with the drive's driver and firmware (here: the software drive).
# They are build settings so that a build for another drive can set its own; they are never logged.
# Byte values are given as hexadecimal strings.

set(AZRO_HANDSHAKE_TABLE_GENERIC   "5A3C960FE127" CACHE STRING "Handshake bytes of the generic SCSI command class (6 bytes)")
set(AZRO_HANDSHAKE_TABLE_VENDOR    "4BD271881E"   CACHE STRING "Handshake bytes of the vendor command class (5 bytes)")
set(AZRO_HANDSHAKE_TABLE_CARTRIDGE "A5"           CACHE STRING "Handshake byte of the cartridge command class (1 byte)")
set(AZRO_HANDSHAKE_WHITENING_MASK  "6D"           CACHE STRING "Whitening mask XORed over every handshake byte (1 byte)")
set(AZRO_VENDOR_MODE_GUARD_MASK    "C3"           CACHE STRING "Guard mask of the vendor-mode command 0xDE (1 byte)")
set(AZRO_SECURE_KEY_A "3F9A1C7E52D4086BB1E7294C6D0A83F5" CACHE STRING "Built-in key A of the secure session (16 bytes)")
set(AZRO_SECURE_KEY_B "C4176E2BA9508DF3127C4AE9B63D05F8" CACHE STRING "Built-in key B of the secure session (16 bytes)")
set(AZRO_FACTORY_PASS_PHRASE "VELMO" CACHE STRING "Factory-default pass phrase of a new drive (5 ASCII letters)")

function(_azro_hex_to_initializer var bytes out)
  set(hex "${${var}}")
  string(LENGTH "${hex}" len)
  math(EXPR want "${bytes} * 2")
  if(NOT len EQUAL want OR NOT hex MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "${var} must be ${bytes} bytes of hexadecimal")
  endif()
  string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1, " list "${hex}")
  string(REGEX REPLACE ", $" "" list "${list}")
  set(${out} "${list}" PARENT_SCOPE)
endfunction()

_azro_hex_to_initializer(AZRO_HANDSHAKE_TABLE_GENERIC 6 AZRO_GEN_TABLE_GENERIC)
_azro_hex_to_initializer(AZRO_HANDSHAKE_TABLE_VENDOR 5 AZRO_GEN_TABLE_VENDOR)
_azro_hex_to_initializer(AZRO_HANDSHAKE_TABLE_CARTRIDGE 1 AZRO_GEN_TABLE_CARTRIDGE)
_azro_hex_to_initializer(AZRO_HANDSHAKE_WHITENING_MASK 1 AZRO_GEN_WHITENING_MASK)
_azro_hex_to_initializer(AZRO_VENDOR_MODE_GUARD_MASK 1 AZRO_GEN_GUARD_MASK)
_azro_hex_to_initializer(AZRO_SECURE_KEY_A 16 AZRO_GEN_KEY_A)
_azro_hex_to_initializer(AZRO_SECURE_KEY_B 16 AZRO_GEN_KEY_B)
if(NOT AZRO_FACTORY_PASS_PHRASE MATCHES "^[A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z]$")
  message(FATAL_ERROR "AZRO_FACTORY_PASS_PHRASE must be five ASCII letters")
endif()
set(AZRO_GEN_FACTORY_PASS_PHRASE "${AZRO_FACTORY_PASS_PHRASE}")

# Two headers in folders of their own, so that a target sees only what it links: the built-in keys and
# tables (the library and the drive), and the factory pass phrase (also the application, which probes and
# resets a drive with it).
set(_azro_gen_dir "${CMAKE_BINARY_DIR}/generated")
configure_file("${PROJECT_SOURCE_DIR}/config/drive_settings.h.in" "${_azro_gen_dir}/drive/azro/drive_settings.h" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/config/factory_pass_phrase.h.in"
  "${_azro_gen_dir}/factory/azro/factory_pass_phrase.h" @ONLY)

add_library(azro_settings INTERFACE)
target_include_directories(azro_settings INTERFACE "${_azro_gen_dir}/drive")
add_library(azro_factory_pass_phrase INTERFACE)
target_include_directories(azro_factory_pass_phrase INTERFACE "${_azro_gen_dir}/factory")
