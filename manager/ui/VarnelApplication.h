// The application object of VarnelManager. Errors never cross the event
// loop: whatever an event handler lets through is shown in the
// application's error box, titled with the application's name.
#pragma once

#include <QApplication>
#include <string>

class VarnelApplication : public QApplication {
  Q_OBJECT
 public:
  VarnelApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that nothing else caught in the application's error box.
void ShowApplicationError(const std::string& message);
