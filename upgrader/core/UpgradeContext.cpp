/*
 * Both are function-local statics: each is built at its first call and lives until the process
 * ends.
 */
#include "UpgradeContext.h"

UpgradeContext& Context() {
  static UpgradeContext context;
  return context;
}

char* ReplyBuffer() {
  static char buffer[kReplyBufferSize];
  return buffer;
}
