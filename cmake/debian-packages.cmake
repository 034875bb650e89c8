# Run by CPack once the packages are built (CPACK_POST_BUILD_SCRIPTS), for
# what dh_makeshlibs and dh_strip would have done:
#  - the library's package loses the postinst and postrm that CPack wrote
#    to call ldconfig, and activates Debian's ldconfig trigger instead;
#  - the development package's static library loses its debugging
#    sections (CPack strips programs and shared libraries only).
# Each package is unpacked, mended, given its md5sums and its installed size
# anew and packed again.
find_program(KESMIR_STRIP NAMES strip REQUIRED)

function(kesmir_repack deb)
  execute_process(COMMAND find usr -type f -exec md5sum {} +
                  WORKING_DIRECTORY ${deb}.tree OUTPUT_FILE ${deb}.tree/DEBIAN/md5sums
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND du -sk usr WORKING_DIRECTORY ${deb}.tree OUTPUT_VARIABLE size
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "^[0-9]+" size "${size}")
  file(READ ${deb}.tree/DEBIAN/control control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n" control
                       "${control}")
  file(WRITE ${deb}.tree/DEBIAN/control "${control}")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${deb}.tree ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${deb}.tree)
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${deb} NAME)
  if(name MATCHES "^${CPACK_KESMIR_LIBRARY_PACKAGE}_")
    file(REMOVE_RECURSE ${deb}.tree)
    execute_process(COMMAND dpkg-deb -R ${deb} ${deb}.tree COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${deb}.tree/DEBIAN/postinst ${deb}.tree/DEBIAN/postrm)
    file(WRITE ${deb}.tree/DEBIAN/triggers "activate-noawait ldconfig\n")
    kesmir_repack(${deb})
  elseif(name MATCHES "^${CPACK_KESMIR_DEVELOPMENT_PACKAGE}_")
    file(REMOVE_RECURSE ${deb}.tree)
    execute_process(COMMAND dpkg-deb -R ${deb} ${deb}.tree COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE archives ${deb}.tree/usr/*.a)
    foreach(archive IN LISTS archives)
      execute_process(COMMAND ${KESMIR_STRIP} --strip-debug --remove-section=.comment
                            --remove-section=.note --enable-deterministic-archives ${archive}
                    COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    kesmir_repack(${deb})
  endif()
endforeach()
