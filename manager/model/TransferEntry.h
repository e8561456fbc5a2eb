// What a transfer between a device and a configuration uses of an entry.
#pragma once

#include <string>

class VarnelSettings;

// The manager's entry icons implement it; tests use stand-ins.
class TransferEntry {
 public:
  virtual ~TransferEntry() = default;
  virtual const std::string& EntryName() const = 0;
  virtual const std::string& Address() const = 0;  // "host" or "host:port" as typed
  virtual VarnelSettings& Settings() = 0;
  virtual bool IsDevice() const = 0;
  virtual bool IsNew() const = 0;
  virtual void SetIsNew(bool isNew) = 0;
  virtual bool Changed() const = 0;
  virtual void SetChanged(bool changed) = 0;
  // Writes what changed to the entry's files now; raises VarnelError when
  // they cannot be written.
  virtual void SaveEntry() = 0;
};
