# Disk devices and the first members of the drive object.
target_sources(azrodrive PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cAZRODevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cAZRODeviceDisk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cAZROUser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cDiskDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cSCSIDiskDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cSCSIDiskDeviceInfo.cpp
)
