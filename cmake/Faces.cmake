# What one part of the build may include of another. A face is a folder of links, in the build tree, to the
# headers a part shows its users; a user's include path holds the face, never the sources' own folders. The
# compiler looks for a quoted include beside the link it came through, so a shown header reaches only headers
# shown beside it, and whatever a part does not show cannot be included from outside it.
set(AZRO_FACES_DIR "${CMAKE_BINARY_DIR}/faces")
file(REMOVE_RECURSE "${AZRO_FACES_DIR}")

function(_azro_face_link face source name)
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "face ${face}: ${source} does not exist")
  endif()
  get_filename_component(parent "${AZRO_FACES_DIR}/${face}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${source}" "${AZRO_FACES_DIR}/${face}/${name}" SYMBOLIC)
endfunction()

# azro_face_folders(<face> <folder>...): the whole folders (relative to the project root), included by folder
# ("<folder>/file.h"). The face's path is ${AZRO_FACES_DIR}/<face>.
function(azro_face_folders face)
  foreach(folder IN LISTS ARGN)
    _azro_face_link(${face} "${PROJECT_SOURCE_DIR}/${folder}" "${folder}")
  endforeach()
endfunction()

# azro_face_headers(<face> BASE <dir> HEADERS <header>...): single headers, each included by its path below <dir>.
function(azro_face_headers face)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BASE" "HEADERS")
  foreach(header IN LISTS arg_HEADERS)
    _azro_face_link(${face} "${arg_BASE}/${header}" "${header}")
  endforeach()
endfunction()
