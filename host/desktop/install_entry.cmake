# Run by cmake --install: writes the launcher entry for the executable at its installed path.
set(MV_INSTALLED_EXE "${CMAKE_INSTALL_PREFIX}/${MV_BINDIR}/marvolt")
# Quotes, backslashes, dollars, backticks and percent signs would need escaping that launchers
# read differently; such a prefix is refused rather than written half-right.
string(REGEX MATCH "[\"\\\\`$%\n]" odd "${MV_INSTALLED_EXE}")
if(odd)
  message(FATAL_ERROR "the install prefix has a character a launcher entry cannot carry: ${CMAKE_INSTALL_PREFIX}")
endif()
if(MV_INSTALLED_EXE MATCHES " ")
  set(MV_INSTALLED_EXEC "\"${MV_INSTALLED_EXE}\"")
else()
  set(MV_INSTALLED_EXEC "${MV_INSTALLED_EXE}")
endif()
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${MV_DATADIR}/applications/${MV_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${MV_ENTRY_TEMPLATE}" "${entry}" @ONLY)
