# Debian's validators on what `make package` ships, run by ctest. A check whose tool is missing
# is reported as skipped, and its output says which tool.
set(check ${CMAKE_CURRENT_SOURCE_DIR}/check-package)
set(checks)

# Both programs report the project's version; the window does so without a display, as
# help2man needs on a build machine.
foreach(program ${programs})
  add_test(NAME packaging.${program}VersionIsTheProjectVersion
           COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                   --unset=QT_QPA_PLATFORM $<TARGET_FILE:${program}> --version)
  set_tests_properties(packaging.${program}VersionIsTheProjectVersion PROPERTIES
                       PASS_REGULAR_EXPRESSION "^${program} ${PROJECT_VERSION}\n$")
endforeach()

if(TARGET md4-extrator)
  add_test(NAME packaging.DesktopEntryIsValid
           COMMAND ${check} desktop ${CMAKE_CURRENT_SOURCE_DIR}/md4-extrator.desktop)
  add_test(NAME packaging.AppStreamMetainfoIsValid COMMAND ${check} metainfo ${metainfo})
  list(APPEND checks packaging.DesktopEntryIsValid packaging.AppStreamMetainfoIsValid)
  # The package needs the window; it is packed from this build, sanitized or not.
  add_test(NAME packaging.DebHoldsEveryPieceAndPassesLintian
           COMMAND ${check} deb ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
  set_tests_properties(packaging.DebHoldsEveryPieceAndPassesLintian PROPERTIES TIMEOUT 600)
  list(APPEND checks packaging.DebHoldsEveryPieceAndPassesLintian)
endif()
if(manPages)
  add_test(NAME packaging.ManPagesRender COMMAND ${check} man ${manPages})
  list(APPEND checks packaging.ManPagesRender)
endif()
if(checks)
  set_tests_properties(${checks} PROPERTIES SKIP_RETURN_CODE 77)
endif()
