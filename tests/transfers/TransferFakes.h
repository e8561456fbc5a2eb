// Stand-ins for the icons and the main window, and small helpers to read the
// requests kiv-sim received.
#pragma once

#include <string>
#include <vector>

#include "VarnelError.h"
#include "VarnelSettings.h"
#include "VarnelTransfer.h"

class FakeEntry : public TransferEntry {
 public:
  FakeEntry(std::string name, std::string address, bool isDevice)
      : name_(std::move(name)), address_(std::move(address)), isDevice_(isDevice) {}

  const std::string& EntryName() const override { return name_; }
  const std::string& Address() const override { return address_; }
  VarnelSettings& Settings() override { return settings_; }
  bool IsDevice() const override { return isDevice_; }
  bool IsNew() const override { return isNew_; }
  void SetIsNew(bool isNew) override { isNew_ = isNew; }
  bool Changed() const override { return changed_; }
  void SetChanged(bool changed) override { changed_ = changed; }
  // Counts the saves; with a save error set, raises it instead.
  void SaveEntry() override {
    if (!saveError.empty()) throw VarnelError(saveError);
    ++saves;
    changed_ = false;
  }

  VarnelSettings& Record() { return settings_; }
  int saves = 0;
  std::string saveError;

 private:
  std::string name_;
  std::string address_;
  bool isDevice_;
  bool isNew_ = false;
  bool changed_ = false;
  VarnelSettings settings_;
};

// Records every call the transfer makes on the window, in order.
class RecordingWindow : public TransferWindow {
 public:
  struct Event {
    std::string kind;  // "confirm", "error", "status", "busy", "idle"
    std::string text;
    bool operator==(const Event&) const = default;
  };

  explicit RecordingWindow(bool answerYes = true) : answerYes_(answerYes) {}

  bool Confirm(const std::string& question) override {
    events.push_back({"confirm", question});
    return answerYes_;
  }
  void ShowError(const std::string& text) override { events.push_back({"error", text}); }
  void SetStatusText(const std::string& text) override { events.push_back({"status", text}); }
  void BeginBusyCursor() override { events.push_back({"busy", ""}); }
  void EndBusyCursor() override { events.push_back({"idle", ""}); }

  std::vector<std::string> Kinds() const;
  // Texts of the error boxes shown, in order.
  std::vector<std::string> Errors() const;
  // The status text last shown; empty when none was.
  std::string LastStatus() const;

  std::vector<Event> events;

 private:
  bool answerYes_;
};

// One request as the device received it: the header lines are sorted, since
// their order is the client's business.
struct ReceivedRequest {
  std::string requestLine;
  std::vector<std::string> headers;
  std::string body;
};
ReceivedRequest SplitRequest(const std::string& bytes);

// A setting for a hand-made record; options as "text=value" lines.
void AddSetting(VarnelSettings& record, const std::string& name, const std::string& value,
                const std::vector<std::string>& options = {});

inline const std::string kUserAgent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)";
