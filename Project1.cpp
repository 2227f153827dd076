// The program entry: creates the main window (which runs the start-up check), then the welcome
// window, and runs the event loop until the main window is closed.

#include <QApplication>
#include <QTimer>

#include "MainForm.h"
#include "Pictures.h"
#include "welcm.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  app.setWindowIcon(forms::ProgramIcon());
  // The main window alone decides when the program ends: closing the welcome window before the
  // main window is on screen must not end it.
  app.setQuitOnLastWindowClosed(false);

  TForm1 form1;
  TForm2 form2(form1);
  form1.SetWelcomeWindow(&form2);
  QObject::connect(&form1, &TForm1::Closed, &app, &QCoreApplication::quit);

  // Shown from inside the event loop, so that a Cancel on the welcome window, which closes the
  // main window while it is being shown, finds a loop to end.
  QTimer::singleShot(0, &form1, [&form1] { form1.show(); });
  return app.exec();
}
