# Run by `cmake --install` before anything is copied. install_manifest.txt
# names the installed files without DESTDIR, so DESTDIR is noted in
# NUVRA_DESTDIR_NOTE; and every folder on the way to NUVRA_INSTALL_DIRS
# (relative to the prefix) that does not exist yet is added to NUVRA_DIR_LIST,
# so that uninstalling removes exactly the folders that installing made.
file(WRITE "${NUVRA_DESTDIR_NOTE}" "$ENV{DESTDIR}\n")
set(created)
if(EXISTS "${NUVRA_DIR_LIST}")
  file(STRINGS "${NUVRA_DIR_LIST}" created)
endif()
foreach(dir IN LISTS NUVRA_INSTALL_DIRS)
  set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${dir}")
  while(NOT EXISTS "${path}" AND NOT path STREQUAL "/" AND NOT path STREQUAL "")
    list(APPEND created "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
list(JOIN created "\n" text)
file(WRITE "${NUVRA_DIR_LIST}" "${text}\n")
