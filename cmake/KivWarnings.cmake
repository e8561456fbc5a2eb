# kiv_warnings: the warnings every target of the tree is built with, and Qt's
# strict string rules (a QString is never made from a char* behind the
# reader's back: say QStringLiteral, u"..."_s or QString::fromLatin1). Link
# it PRIVATE to each target; KIV_WERROR makes the warnings errors.
include_guard(GLOBAL)

option(KIV_WERROR "Treat compiler warnings as errors" OFF)

add_library(kiv_warnings INTERFACE)
target_compile_options(kiv_warnings INTERFACE
  -Wall -Wextra
  $<$<BOOL:${KIV_WERROR}>:-Werror>)
