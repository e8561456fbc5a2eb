// VarnelManager's command line. It is read before the window system is
// touched, so that --help and --version answer without a display; the
// options the toolkit takes (-platform, -style, ...) are passed on.
#pragma once

#include <string>
#include <vector>

class ManagerCommandLine {
 public:
  enum class Action { RunWindow, ShowHelp, ShowVersion, Refuse };

  ManagerCommandLine(int argc, char** argv);

  Action WhatToDo() const { return action_; }
  // For Refuse: what was wrong, for the terminal.
  const std::string& Problem() const { return problem_; }
  // The folder to work in; empty for the current one.
  const std::string& Folder() const { return folder_; }
  // The default folder was asked for: it is made when missing.
  bool MakeFolder() const { return makeFolder_; }
  // The arguments left for the toolkit, the program's name first; they
  // stay valid while this object lives.
  int& ToolkitArgc() { return toolkitArgc_; }
  char** ToolkitArgv() { return toolkitArgv_.data(); }

  static std::string HelpText(const std::string& defaultFolder);
  static std::string VersionText();

 private:
  void Read(int argc, char** argv);

  Action action_ = Action::RunWindow;
  std::string problem_;
  std::string folder_;
  bool makeFolder_ = false;
  std::vector<char*> toolkitArgv_;
  int toolkitArgc_ = 0;
};
