// VarnelManager: keeps copies of the settings of Varnel KIV voice adapters.
// Every file it reads or writes lies in the working directory.
#include <memory>

#include "Test1.h"
#include "VarnelApplication.h"

int main(int argc, char** argv) {
  TVarnelApplication application(argc, argv);
  auto form1 = std::make_unique<TForm1>();
  form1->show();
  const int result = application.exec();
  // Destroying the window makes every changed icon write its files.
  form1.reset();
  return result;
}
