#include "VarnelTransfer.h"

#include <optional>

#include "DeviceHttp.h"
#include "Varnel.h"

namespace {

// The transfers belong to the icon unit; their checks carry its name.
const char* const kIconUnit = "VarnelGraphic";

void CheckTransfer(bool condition, int line) {
  if (!condition) RaiseAssertion("Assertion failure", kIconUnit, line);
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

std::optional<std::string> UploadPath(std::uint8_t deviceKind) {
  switch (deviceKind) {
    case 1:
      return "/admin/avarnel.kiv";
    case 2:
      return "/admin/halvorn.pbp";
    default:
      return std::nullopt;
  }
}

// The page of the device, or empty text when none came: a device that closed
// the connection early gives nothing, any other failure is reported first.
std::string GetDevicePage(TransferEntry& device, TransferWindow& window, const TransferTimeouts& timeouts) {
  try {
    const std::unique_ptr<DeviceHttp> client = MakeDeviceHttp(timeouts);
    return client->Get(DeviceUrl(device, "/admin/advanced"));
  } catch (const DeviceClosedEarly&) {
    return {};
  } catch (const DeviceHttpError& error) {
    window.ShowError("Unable to get configuration from Varnel " + Quoted(device.EntryName()) + "\r\n" +
                     error.what());
    return {};
  }
}

void PostToDevice(TransferEntry& configuration, TransferEntry& device, const std::string& path,
                  const std::string& body, TransferWindow& window, const TransferTimeouts& timeouts) {
  try {
    const std::unique_ptr<DeviceHttp> client = MakeDeviceHttp(timeouts);
    client->Post(DeviceUrl(device, path), body);
  } catch (const DeviceClosedEarly&) {
    // The device may close without a reply once it has the settings: the
    // write counts as done.
  } catch (const DeviceHttpError& error) {
    window.ShowError("Unable to save configuration " + Quoted(configuration.EntryName()) + " to Varnel " +
                     Quoted(device.EntryName()) + "\r\n" + error.what());
  }
}

}  // namespace

void TransferSettings(TransferEntry& target, TransferEntry& dragged, TransferWindow& window,
                      const TransferTimeouts& timeouts) {
  CheckTransfer(target.IsDevice() != dragged.IsDevice(), 172);
  if (!target.IsDevice()) {
    FetchFromDevice(target, dragged, window, timeouts);
  } else {
    SendToDevice(dragged, target, window, timeouts);
  }
}

void FetchFromDevice(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                     const TransferTimeouts& timeouts) {
  CheckTransfer(!configuration.IsDevice(), 199);
  CheckTransfer(device.IsDevice(), 200);
  if (configuration.IsNew()) {
    configuration.SetIsNew(false);
  } else if (!window.Confirm("Are you sure you want to overwrite your Varnel " + Quoted(configuration.EntryName()) +
                             " configuration")) {
    return;
  }
  window.SetStatusText("Copying Varnel " + Quoted(device.EntryName()) + " to configuration " +
                       Quoted(configuration.EntryName()));
  {
    const BusyCursor busy(window);
    const std::string page = GetDevicePage(device, window, timeouts);
    if (!page.empty()) {
      TVarnel& settings = configuration.Settings();
      settings.PageText = page;
      settings.ReadPage();
      configuration.SetChanged(true);
    }
  }
  window.SetStatusText("Varnel " + Quoted(device.EntryName()) + " copied to configuration " +
                       Quoted(configuration.EntryName()));
}

void SendToDevice(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                  const TransferTimeouts& timeouts) {
  CheckTransfer(!configuration.IsDevice(), 250);
  CheckTransfer(device.IsDevice(), 251);
  if (!window.Confirm("Are you sure you want to overwrite your Varnel " + Quoted(device.EntryName()) +
                      " configuration with configuration " + Quoted(configuration.EntryName()))) {
    return;
  }
  const BusyCursor busy(window);
  window.SetStatusText("Copying configuration " + Quoted(configuration.EntryName()) + " to Varnel " +
                       Quoted(device.EntryName()));
  const TVarnel& settings = configuration.Settings();
  const std::string body = settings.BuildUploadBody();
  if (const std::optional<std::string> path = UploadPath(settings.DeviceKind)) {
    PostToDevice(configuration, device, *path, body, window, timeouts);
  }
  window.SetStatusText("Configuration " + Quoted(configuration.EntryName()) + " copied to Varnel " +
                       Quoted(device.EntryName()));
}
