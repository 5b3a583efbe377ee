# The fingerprint-module stack: module channels, link transport, command interface and commands.
target_sources(azrodrive PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cFMComm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cFMAZROComm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cFMBlockComm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkByteIO.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_crc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkFrameIO.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkTransaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTAppData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTDeleteFinger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTEnroll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_error_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTFingerList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTIdentify.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTSetFingerData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTStoreFinger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PTTransact.cpp
)
