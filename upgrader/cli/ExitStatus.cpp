/*
 * Maps exit statuses to their numbers and JSON names, and recognises the upgrade flow's error
 * texts by exact match or one prefix.
 */
#include "ExitStatus.h"

namespace {

// rfind starting at position 0 can only match at the very start.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// The code is the enumerator's own value, e.g. NoAnswer gives 3.
int ExitCode(ExitStatus status) { return static_cast<int>(status); }

const char* StatusName(ExitStatus status) {
  switch (status) {
    case ExitStatus::Upgraded:
      return "upgraded";
    case ExitStatus::Failed:
      return "failed";
    case ExitStatus::Usage:
      return "usage";
    case ExitStatus::NoAnswer:
      return "no-answer";
    case ExitStatus::PasswordRefused:
      return "password-refused";
    case ExitStatus::Cancelled:
      return "cancelled";
    case ExitStatus::TransferFailed:
      return "transfer-failed";
    case ExitStatus::WrongVersion:
      return "wrong-version";
    case ExitStatus::NeverFetched:
      return "never-fetched";
  }
  // Reached only for a value outside the enumerators.
  return "failed";
}

ExitStatus StatusForError(const std::string& text) {
  // The comparisons are exact: any other wording falls through to Failed.
  if (text == "Upgrade Failed: No Response From KIV") return ExitStatus::NoAnswer;
  if (text == "Upgrade Failed: User Abort") return ExitStatus::Cancelled;
  if (text == "Upgrade Failed: Firmware Upload Incomplete") return ExitStatus::TransferFailed;
  if (text == "Upgrade Failed: Version not matching") return ExitStatus::WrongVersion;
  if (text == "Upgrade Failed: No Firmware Download Request From KIV" ||
      StartsWith(text, "Upgrade Failed: KIV Refused Upgrade (")) {
    return ExitStatus::NeverFetched;
  }
  return ExitStatus::Failed;
}
