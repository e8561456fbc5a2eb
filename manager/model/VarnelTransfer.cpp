#include "VarnelTransfer.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "DeviceAddress.h"
#include "DeviceHttp.h"
#include "DeviceKind.h"
#include "TransferControl.h"
#include "VarnelError.h"
#include "VarnelSettings.h"

namespace {

// A failed check reads "Assertion failure (VarnelGraphic, line <n>)": the
// place in the message is part of the text users are shown.
const char* const kCheckPlace = "VarnelGraphic";

void CheckTransfer(bool condition, int line) {
  if (!condition) RaiseAssertion("Assertion failure", kCheckPlace, line);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string DeviceUrl(const TransferEntry& device, const std::string& path) {
  return "http://" + device.Address() + path;
}

// Shows the hour-glass for as long as it lives; the remembered cursor comes
// back also when an error leaves the transfer.
class BusyCursor {
 public:
  explicit BusyCursor(TransferWindow& window) : window_(window) { window_.BeginBusyCursor(); }
  ~BusyCursor() { window_.EndBusyCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  TransferWindow& window_;
};

// Where the device reads its settings page.
const char* const kSettingsPagePath = "/admin/advanced";

// Where a device of that kind takes its settings; none for a kind the
// manager does not know.
std::optional<std::string> UploadPath(DeviceKind deviceKind) {
  switch (deviceKind) {
    case DeviceKind::Kiv800:
      return "/admin/avarnel.kiv";
    case DeviceKind::Qb4:
      return "/admin/halvorn.pbp";
    default:
      return std::nullopt;
  }
}

// How a transfer ended, for its closing status text.
struct Outcome {
  bool done = false;
  // Why not, when the status text has to tell it; empty when an error box
  // already did.
  std::string reason;
  // An error of the configuration, raised on once the status text shows.
  std::exception_ptr error;

  static Outcome Done() { return {true, {}, nullptr}; }
  static Outcome Failed(std::string reason = {}) { return {false, std::move(reason), nullptr}; }
  static Outcome Raised(std::string reason) { return {false, std::move(reason), std::current_exception()}; }
};

// "<from> copied to <to>" after a success; else "<from> not copied to <to>"
// and the reason.
std::string ClosingText(const Outcome& outcome, const std::string& from, const std::string& to) {
  if (outcome.done) return from + " copied to " + to;
  std::string text = from + " not copied to " + to;
  if (!outcome.reason.empty()) text += ": " + outcome.reason;
  return text;
}

// A device address that is not a plain host and port is never handed to the
// client: it could carry credentials, which the manager never sends.
bool HasUsableAddress(const TransferEntry& device, TransferWindow& window, const std::string& boxHeading) {
  if (IsUsableDeviceAddress(device.Address())) return true;
  window.ShowError(boxHeading + "\r\nVarnel " + Quoted(device.EntryName()) +
                   " has no usable address. Set its address with Edit Details (right click on its icon).");
  return false;
}

// Runs one exchange with the device through the window, which may run it on
// another thread and let the user cancel it; what the exchange raised is
// raised here, on the caller's thread.
void RunDeviceExchange(TransferWindow& window, const TransferTimeouts& timeouts, TransferControl& control,
                       const std::function<void(DeviceHttp&)>& exchange) {
  std::exception_ptr failure;
  window.RunExchange(
      [&] {
        try {
          const std::unique_ptr<DeviceHttp> client = MakeDeviceHttp(timeouts, control);
          exchange(*client);
        } catch (...) {
          failure = std::current_exception();
        }
      },
      control);
  if (failure) std::rethrow_exception(failure);
}

// A status line is the device's own answer; any other failure is the
// client's description, which need not name the device.
std::string ExchangeErrorText(const TransferEntry& device, const DeviceHttpError& error) {
  if (dynamic_cast<const DeviceErrorStatus*>(&error)) return error.what();
  return Quoted(device.EntryName()) + " at " + device.Address() + ": " + error.what();
}

// The device's settings page, fetched with the checks and texts of a copy.
Outcome FetchSettingsPage(const TransferEntry& device, TransferWindow& window, const TransferTimeouts& timeouts,
                          const std::string& boxHeading, std::string& page) {
  if (!HasUsableAddress(device, window, boxHeading)) return Outcome::Failed();
  const std::string url = DeviceUrl(device, kSettingsPagePath);
  TransferControl control;
  try {
    RunDeviceExchange(window, timeouts, control, [&](DeviceHttp& client) { page = client.Get(url); });
  } catch (const DeviceExchangeCancelled& cancelled) {
    return Outcome::Failed(cancelled.what());
  } catch (const DeviceClosedEarly&) {
    return Outcome::Failed("the device closed the connection without sending its page; try again");
  } catch (const DeviceHttpError& error) {
    window.ShowError(boxHeading + "\r\n" + ExchangeErrorText(device, error));
    return Outcome::Failed();
  }
  if (page.empty()) return Outcome::Failed("the device sent an empty page; try again");
  return Outcome::Done();
}

std::string GetHeading(const TransferEntry& device) {
  return "Unable to get configuration from Varnel " + Quoted(device.EntryName());
}

Outcome CopyDeviceSettings(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                           const TransferTimeouts& timeouts) {
  std::string page;
  Outcome fetched = FetchSettingsPage(device, window, timeouts, GetHeading(device), page);
  if (!fetched.done) return fetched;

  VarnelSettings& settings = configuration.Settings();
  try {
    settings.ReadPage(page);
  } catch (...) {
    return Outcome::Raised("its page could not be read");
  }
  configuration.SetChanged(true);
  // The user is told the copy is done only once it is on disk.
  try {
    configuration.SaveEntry();
  } catch (...) {
    return Outcome::Raised("its file could not be written");
  }
  return Outcome::Done();
}

Outcome WriteDeviceSettings(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                            const TransferTimeouts& timeouts) {
  const VarnelSettings& settings = configuration.Settings();
  std::string body;
  try {
    body = settings.BuildUploadBody();
  } catch (...) {  // its one failure: an empty settings list
    return Outcome::Raised("it holds no settings; copy a device into it first");
  }
  const std::optional<std::string> path = UploadPath(settings.deviceKind);
  if (!path) return Outcome::Failed("it does not say which kind of device it is for; copy a device into it first");

  const std::string boxHeading =
      "Unable to save configuration " + Quoted(configuration.EntryName()) + " to Varnel " + Quoted(device.EntryName());
  if (!HasUsableAddress(device, window, boxHeading)) return Outcome::Failed();
  const std::string url = DeviceUrl(device, *path);
  TransferControl control;
  try {
    RunDeviceExchange(window, timeouts, control, [&](DeviceHttp& client) { client.Post(url, body); });
  } catch (const DeviceExchangeCancelled& cancelled) {
    if (control.BytesSent() == 0) return Outcome::Failed(cancelled.what());
    return Outcome::Failed(std::string(cancelled.what()) + "; the device may have taken some of the settings");
  } catch (const DeviceClosedEarly&) {
    // The device closed the connection without a word once the request was
    // sent. A device may do that after taking the settings (it may restart
    // to apply them), and the answer to a write is never used: the write
    // counts as done. A reset or a failed send is still an error.
  } catch (const DeviceHttpError& error) {
    window.ShowError(boxHeading + "\r\n" + ExchangeErrorText(device, error));
    return Outcome::Failed();
  }
  return Outcome::Done();
}

}  // namespace

bool TransferSettings(TransferEntry& target, TransferEntry& dragged, TransferWindow& window,
                      const TransferTimeouts& timeouts) {
  CheckTransfer(target.IsDevice() != dragged.IsDevice(), 172);
  if (!target.IsDevice()) return FetchFromDevice(target, dragged, window, timeouts);
  return SendToDevice(dragged, target, window, timeouts);
}

bool FetchFromDevice(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                     const TransferTimeouts& timeouts) {
  CheckTransfer(!configuration.IsDevice(), 199);
  CheckTransfer(device.IsDevice(), 200);
  if (configuration.IsNew()) {
    configuration.SetIsNew(false);
  } else if (!window.Confirm("Are you sure you want to overwrite your Varnel " + Quoted(configuration.EntryName()) +
                             " configuration")) {
    return false;
  }
  window.SetStatusText("Copying Varnel " + Quoted(device.EntryName()) + " to configuration " +
                       Quoted(configuration.EntryName()));
  Outcome outcome;
  {
    const BusyCursor busy(window);
    outcome = CopyDeviceSettings(configuration, device, window, timeouts);
  }
  window.SetStatusText(ClosingText(outcome, "Varnel " + Quoted(device.EntryName()),
                                   "configuration " + Quoted(configuration.EntryName())));
  if (outcome.error) std::rethrow_exception(outcome.error);
  return outcome.done;
}

bool SendToDevice(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                  const TransferTimeouts& timeouts) {
  CheckTransfer(!configuration.IsDevice(), 250);
  CheckTransfer(device.IsDevice(), 251);
  if (!window.Confirm("Are you sure you want to overwrite your Varnel " + Quoted(device.EntryName()) +
                      " configuration with configuration " + Quoted(configuration.EntryName()))) {
    return false;
  }
  const BusyCursor busy(window);
  window.SetStatusText("Copying configuration " + Quoted(configuration.EntryName()) + " to Varnel " +
                       Quoted(device.EntryName()));
  const Outcome outcome = WriteDeviceSettings(configuration, device, window, timeouts);
  window.SetStatusText(ClosingText(outcome, "Configuration " + Quoted(configuration.EntryName()),
                                   "Varnel " + Quoted(device.EntryName())));
  if (outcome.error) std::rethrow_exception(outcome.error);
  return outcome.done;
}

bool ReadDeviceSettings(const TransferEntry& device, VarnelSettings& settings, TransferWindow& window,
                        const TransferTimeouts& timeouts) {
  const std::string boxHeading = GetHeading(device);
  std::string page;
  const Outcome fetched = FetchSettingsPage(device, window, timeouts, boxHeading, page);
  if (!fetched.reason.empty())
    window.ShowError(boxHeading + "\r\n" + Quoted(device.EntryName()) + ": " + fetched.reason);
  if (!fetched.done) return false;
  settings.ReadPage(page);
  return true;
}
