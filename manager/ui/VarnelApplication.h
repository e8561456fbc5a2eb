// The application object of VarnelManager. Errors never cross the event
// loop: whatever an event handler lets through is shown in the
// application's error box, titled with the application's name.
#pragma once

#include <QApplication>

class TVarnelApplication : public QApplication {
  Q_OBJECT
 public:
  TVarnelApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
