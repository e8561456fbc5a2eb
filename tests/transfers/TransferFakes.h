// Stand-ins for the icons and the main window, and small helpers to read the
// requests kiv-sim received.
#pragma once

#include <string>
#include <vector>

#include "FileEntry.h"
#include "VarnelError.h"
#include "VarnelSettings.h"
#include "VarnelTransfer.h"

// An entry whose saves are counted instead of written; with a save error set,
// a save raises it instead.
class FakeEntry : public FileEntry {
 public:
  FakeEntry(std::string name, std::string address, bool isDevice)
      : FileEntry(std::move(name), {}, isDevice, std::move(address)) {}

  void SaveEntry() override {
    if (!saveError.empty()) throw VarnelError(saveError);
    ++saves;
    SetChanged(false);
  }

  VarnelSettings& Record() { return Settings(); }
  int saves = 0;
  std::string saveError;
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
