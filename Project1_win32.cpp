// The Windows program entry: creates the main window (which runs the start-up check), then the
// welcome window, shows the main window (which runs the welcome window first) and runs the message
// loop until the main window is closed.

#include <windows.h>

#include "ComApartment.h"
#include "MainForm.h"
#include "MessageLoop.h"
#include "welcm.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const vcl::ComApartment com;
  TForm1 form1;
  TForm2 form2(form1);
  form1.SetWelcomeWindow(&form2);
  form1.Show();
  return vcl::RunMessageLoop();
}
