// The small HTTP client the transfers use to talk to a device. One client
// object serves one operation; the transfers see only this interface, so no
// HTTP library leaks into the rest of the model.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

class TransferControl;
struct TransferTimeouts;

// Any failure of an exchange: the message is the reply's status line for a
// reply whose status is not a success, else the client's own description.
class DeviceHttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The device closed the connection before sending any reply. The transfers
// tell this case apart from every other failure.
class DeviceClosedEarly : public DeviceHttpError {
 public:
  using DeviceHttpError::DeviceHttpError;
};

// The device answered with a status that is not a success; the message is
// the reply's status line. Every other failure is described by the client.
class DeviceErrorStatus : public DeviceHttpError {
 public:
  using DeviceHttpError::DeviceHttpError;
};

// The user asked the exchange to stop (TransferControl::RequestCancel). The
// message says whether any of a POST's body had left when it stopped.
class DeviceExchangeCancelled : public DeviceHttpError {
 public:
  using DeviceHttpError::DeviceHttpError;
};

class DeviceHttp {
 public:
  virtual ~DeviceHttp() = default;
  // GET as HTTP/1.1; gives the body of a 2xx reply with any transfer coding
  // undone. Throws DeviceClosedEarly or DeviceHttpError.
  virtual std::string Get(const std::string& url) = 0;
  // POST of exactly these bytes as HTTP/1.0, without a content type; the
  // body of a 2xx reply is read and dropped. Throws as Get does.
  virtual void Post(const std::string& url, const std::string& body) = 0;
};

// The largest page a GET accepts; a bigger reply is a failure rather than
// something that fills the memory.
inline constexpr std::size_t kMaxDevicePageBytes = 16u * 1024u * 1024u;

// The libcurl client: plain http only, no proxy, no redirects followed.
std::unique_ptr<DeviceHttp> MakeDeviceHttp(const TransferTimeouts& timeouts);
// The same, reporting its progress to control and ending with
// DeviceExchangeCancelled once control asks it to; control must outlive it.
std::unique_ptr<DeviceHttp> MakeDeviceHttp(const TransferTimeouts& timeouts, TransferControl& control);
