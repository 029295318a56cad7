# The Windows zip of one architecture (CMakeLists.txt includes this on WIN32; `make
# package-windows` runs cpack): the three programs at the top, README.txt for Windows, the
# guide, the manual pages as text and the examples.  Text files get CR LF line ends
# (text-for-windows.sh; target windows_text, which `make package-windows` builds first: the
# manual pages need groff and col on the building machine).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(lnr_windows_arch win64)
else()
  set(lnr_windows_arch win32)
endif()
# What the zip must hold (tests/install/check_windows_zip.cmake reads it).
set(lnr_zip_contents)
foreach(t lnroll lnrcfg lnrmon)
  if(TARGET ${t})
    install(TARGETS ${t} RUNTIME DESTINATION .)
    list(APPEND lnr_zip_contents ${t}.exe)
  endif()
endforeach()

set(lnr_text_for_windows ${CMAKE_SOURCE_DIR}/tools/cross/text-for-windows.sh)
set(lnr_windows_text)
# kind:source:name in the zip
foreach(entry text:tools/cross/windows-readme.txt:README.txt text:LICENSE:docs/LICENSE.txt
        text:CHANGELOG.md:docs/CHANGELOG.txt text:README.md:docs/README.txt
        man:docs/man/lnroll.6:docs/lnroll.txt man:docs/man/lnrcfg.8:docs/lnrcfg.txt
        man:docs/man/lnrmon.8:docs/lnrmon.txt)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 kind)
  list(GET entry 1 source)
  list(GET entry 2 name)
  set(out ${CMAKE_BINARY_DIR}/windows_text/${name})
  get_filename_component(out_dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
                     COMMAND sh ${lnr_text_for_windows} ${kind} ${CMAKE_SOURCE_DIR}/${source} ${out}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${source} ${lnr_text_for_windows} VERBATIM)
  list(APPEND lnr_windows_text ${out})
  get_filename_component(dest ${name} DIRECTORY)
  if(NOT dest)
    set(dest .)
  endif()
  install(FILES ${out} DESTINATION ${dest})
  list(APPEND lnr_zip_contents ${name})
endforeach()
add_custom_target(windows_text DEPENDS ${lnr_windows_text})
# The guide keeps its Markdown name: its pictures and the league's page link to it so.
install(FILES docs/SYSOP.md docs/LEAGUE.md DESTINATION docs)
install(DIRECTORY docs/img DESTINATION docs OPTIONAL FILES_MATCHING PATTERN "*.png")
# The examples less the Linux start script.
install(DIRECTORY examples/ DESTINATION examples PATTERN "*.sh" EXCLUDE)
list(APPEND lnr_zip_contents docs/SYSOP.md docs/LEAGUE.md examples/LNROLL.CTL examples/DOOR32.SYS)
string(REPLACE ";" "\n" lnr_zip_contents "${lnr_zip_contents}")
file(WRITE ${CMAKE_BINARY_DIR}/windows_zip_contents.txt "${lnr_zip_contents}\n")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME lnroll)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME lnroll-${PROJECT_VERSION}-${lnr_windows_arch})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
