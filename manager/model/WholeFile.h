// Files read and written whole: configuration, device, position and
// settings files.
//
// Every file the manager writes is replaced whole: the new content goes to a
// temporary file beside the old one, named "<file>.tmp-<process id>-<counter>",
// and is renamed over it, so the file holds either its old content or all of
// the new one. A save that was killed leaves its temporary behind; the
// process id in the name tells a later start whether the writer is gone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What reading a whole file gave.
struct WholeFileRead {
  std::string bytes;
  int error = 0;        // 0 when the whole file was read, else the system's error number
  bool opened = false;  // whether the error came after the file was opened
};
WholeFileRead TryReadWholeFile(const std::string& path);

// The whole file; "Cannot open file "<path>". <reason>" (or "Cannot read
// file ...") when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Writes bytes to path through a temporary file and a rename. On failure the
// old file stays as it was, the temporary is gone, and a VarnelError says
// "Cannot create file ..." or "Cannot write file ..." with the system's reason.
void ReplaceFile(const std::string& path, std::string_view bytes);

// The process id in the name of one of our temporaries ("<file>.tmp-<pid>-<n>"
// where <file> ends in ".Configuration", ".Device" or ".Ini", letter case not
// counted); 0 for any other name.
long TemporaryFileWriter(std::string_view fileName);

// Removes from folder the temporaries of our files whose writing process no
// longer runs (plain files only) and gives their names. Call it while holding
// the folder's lock, so that no save of ours is under way there.
std::vector<std::string> RemoveStaleTemporaryFiles(const std::string& folder);
