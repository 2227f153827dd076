#include "welcmLogic.h"

namespace forms::form2 {

void Button2Click(WelcomeFormWindow& welcome) {
  welcome.CopyIconToMainWindow();
  welcome.CloseWelcomeWindow();
}

void Button1Click(WelcomeFormWindow& welcome, MainFormWindow& mainWindow) {
  welcome.CloseWelcomeWindow();
  mainWindow.CloseMainWindow();
}

}  // namespace forms::form2
