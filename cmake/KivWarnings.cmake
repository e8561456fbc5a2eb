# kiv_warnings: the warnings every target of the tree is built with. Link it
# PRIVATE to each target; KIV_WERROR makes the warnings errors.
#
# kiv_qt_strict: kiv_warnings plus Qt's strict string rules, for every target
# that compiles Qt code. A QString is never made from a char* (or a
# QByteArray) behind the reader's back, nor turned back into one: say
# u"..."_s, QLatin1Char or QString::fromUtf8/fromLatin1 where the bytes come
# from outside. Signal-slot connections must not narrow their arguments.
# The UI-free cores, the command-line programs and the simulator link no Qt
# and take kiv_warnings alone.
include_guard(GLOBAL)

option(KIV_WERROR "Treat compiler warnings as errors" OFF)

add_library(kiv_warnings INTERFACE)
target_compile_options(kiv_warnings INTERFACE
  -Wall -Wextra
  $<$<BOOL:${KIV_WERROR}>:-Werror>)

add_library(kiv_qt_strict INTERFACE)
target_link_libraries(kiv_qt_strict INTERFACE kiv_warnings)
target_compile_definitions(kiv_qt_strict INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
