// Base of the objects a string list can own, one per entry; the list
// deletes them with their entries.
#pragma once

class ListObject {
 public:
  virtual ~ListObject() = default;
};
