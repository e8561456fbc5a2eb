// An entry of the working folder as the transfers see it without a window
// (the command line, tests): its name, its file, and for a device its
// address. Saving writes a configuration's file, as the window's icon does,
// history included.
#pragma once

#include <string>

#include "TransferEntry.h"
#include "VarnelSettings.h"

class FileEntry : public TransferEntry {
 public:
  FileEntry(std::string name, std::string path, bool isDevice, std::string address = {})
      : name_(std::move(name)), path_(std::move(path)), address_(std::move(address)), isDevice_(isDevice) {}

  const std::string& EntryName() const override { return name_; }
  const std::string& Address() const override { return address_; }
  VarnelSettings& Settings() override { return settings_; }
  bool IsDevice() const override { return isDevice_; }
  bool IsNew() const override { return isNew_; }
  void SetIsNew(bool isNew) override { isNew_ = isNew; }
  bool Changed() const override { return changed_; }
  void SetChanged(bool changed) override { changed_ = changed; }
  void SaveEntry() override {
    if (!isDevice_) settings_.SaveConfiguration(path_);
    changed_ = false;
  }

  const std::string& Path() const { return path_; }

 private:
  std::string name_;
  std::string path_;
  std::string address_;
  bool isDevice_;
  bool isNew_ = false;
  bool changed_ = false;
  VarnelSettings settings_;
};
