# kiv_install_tftp_server(<program>)
#   installs a program that serves TFTP from port 69 upward, and grants it
#   cap_net_bind_service: a normal user may bind there only with it. Granting
#   needs privilege the installer may not have; without it the program falls
#   back to a port the system chooses.
include_guard(GLOBAL)
include(GNUInstallDirs)

function(kiv_install_tftp_server program)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(CODE "set(kiv_installed_program \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\")")
  install(CODE [[
    set(program "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${kiv_installed_program}")
    find_program(KIV_SETCAP setcap PATHS /usr/sbin /sbin)
    if(KIV_SETCAP AND EXISTS "${program}")
      execute_process(COMMAND ${KIV_SETCAP} cap_net_bind_service=+ep "${program}"
                      RESULT_VARIABLE setcap_result ERROR_QUIET OUTPUT_QUIET)
      if(setcap_result EQUAL 0)
        message(STATUS "Granted cap_net_bind_service to ${program}")
      else()
        message(STATUS "Could not grant cap_net_bind_service to ${program}; "
                       "TFTP will use a port the system chooses")
      endif()
    endif()
  ]])
endfunction()
