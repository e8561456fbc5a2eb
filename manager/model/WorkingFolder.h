// The folder the manager keeps its entries in: the default one in the
// user's data directory, and entering a folder with a message that names it
// and the reason when it cannot be used.
#pragma once

#include <string>

class WorkingFolder {
 public:
  // $XDG_DATA_HOME/varnel, else $HOME/.local/share/varnel (the XDG base
  // directory rules); empty when neither variable is set to an absolute path.
  static std::string DefaultPath();

  // Makes folder the current directory; with create, makes it (and its
  // parents) first when missing. Raises VarnelError naming the folder and
  // the reason when it cannot be entered or the manager could not write its
  // files there.
  static void Enter(const std::string& folder, bool create);

  // Raises VarnelError when the current directory cannot be written.
  static void CheckWritable(const std::string& shownAs);
};
