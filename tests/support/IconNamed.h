// Finds an entry's icon on a panel of the manager's main window.
#pragma once

#include <string>

class EntryIcon;
class QWidget;

// The icon of the entry with that name on the panel; nullptr when there is none.
EntryIcon* IconNamed(QWidget* panel, const std::string& name);
