// Reads the files of many entries on two threads: a helper thread starts at
// once, and the caller joins in when it asks for the contents. Each entry is
// read by whichever thread comes to it first, so that the window can build
// its icons meanwhile and then share what reading is left.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "EntryContent.h"
#include "EntryFiles.h"

class EntryContentReader {
 public:
  explicit EntryContentReader(std::vector<EntryFile> entries);
  // Reading that was not asked for is cut short.
  ~EntryContentReader();
  EntryContentReader(const EntryContentReader&) = delete;
  EntryContentReader& operator=(const EntryContentReader&) = delete;

  const std::vector<EntryFile>& Entries() const { return entries_; }
  // The content of each entry, in the order given; reads on this thread
  // what the helper has not come to yet. Once only.
  std::vector<EntryContent> Contents();

 private:
  void ReadUntilNoneLeft();

  const std::vector<EntryFile> entries_;
  std::vector<EntryContent> contents_;
  std::atomic<std::size_t> next_{0};
  std::thread helper_;
};
