# vrm_add_hardening(target): gives an interface target Debian's hardening flags, read from
# dpkg-buildflags (DEB_BUILD_MAINT_OPTIONS=hardening=+all) when it is there and the build is
# optimised. Only the hardening flags are taken: optimisation, debug information and the
# file prefix map stay the build type's.
function(vrm_add_hardening target)
  if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    return()
  endif()
  find_program(VRM_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT VRM_DPKG_BUILDFLAGS)
    message(STATUS "dpkg-buildflags not found: building without Debian's hardening flags")
    return()
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${VRM_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      target_link_options(${target} INTERFACE ${flags})
    else()
      target_compile_options(${target} INTERFACE ${flags})
    endif()
    set(VRM_HARDENING_${kind} "${flags}" CACHE INTERNAL "")
  endforeach()
  message(STATUS "Debian hardening flags: ${VRM_HARDENING_CPPFLAGS} ${VRM_HARDENING_CXXFLAGS} ${VRM_HARDENING_LDFLAGS}")
endfunction()
