#include "EntryContentReader.h"

#include <utility>

EntryContentReader::EntryContentReader(std::vector<EntryFile> entries)
    : entries_(std::move(entries)), contents_(entries_.size()) {
  if (!entries_.empty()) helper_ = std::thread([this] { ReadUntilNoneLeft(); });
}

EntryContentReader::~EntryContentReader() {
  next_ = entries_.size();
  if (helper_.joinable()) helper_.join();
}

// Each thread takes the next entry nobody took; the two write to different
// elements, and joining the helper makes its writes visible here.
void EntryContentReader::ReadUntilNoneLeft() {
  for (std::size_t i = next_++; i < entries_.size(); i = next_++)
    contents_[i] = ReadEntryContent(entries_[i].fileName, entries_[i].isDevice);
}

std::vector<EntryContent> EntryContentReader::Contents() {
  ReadUntilNoneLeft();
  if (helper_.joinable()) helper_.join();
  return std::move(contents_);
}
