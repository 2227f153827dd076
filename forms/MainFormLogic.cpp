#include "MainFormLogic.h"

#include "InstallSequence.h"
#include "MainFormLayout.h"
#include "StartupCheck.h"

namespace forms::form1 {

void FormCreate(k38::MainWindowOps& ops) { k38::RunStartupCheck(ops); }

void FormShow(MainFormWindow& window, bool hasWelcomeWindow) {
  if (hasWelcomeWindow) {
    window.RunWelcomeWindow();
  }
}

void Button1Click(k38::MainWindowOps& ops, k38::TZipMaster& zipMaster) {
  k38::RunInstallSequence(ops, zipMaster);
}

void Button2Click(MainFormWindow& window) { window.CloseMainWindow(); }

void ConfigureZipMaster(k38::TZipMaster& zipMaster) {
  zipMaster.SetVerbose(false);
  zipMaster.SetTrace(false);
  zipMaster.SetUnattended(false);
}

const ControlLayout& InitialFocus(bool installEnabled) {
  return installEnabled ? kButton1 : kButton2;
}

k38::Answer ToAnswer(vcl::ConfirmAnswer answer) {
  switch (answer) {
    case vcl::ConfirmAnswer::Yes:
      return k38::Answer::Yes;
    case vcl::ConfirmAnswer::No:
      return k38::Answer::No;
    case vcl::ConfirmAnswer::Cancel:
      break;
  }
  return k38::Answer::Cancel;
}

std::string PasswordPrompt(std::string_view entryName) {
  std::string prompt = "Enter the password for ";
  prompt += entryName;
  prompt += ':';
  return prompt;
}

std::string DescriptionText(std::string_view memoText, std::string_view lineBreak) {
  std::string whole;
  if (memoText.empty()) {
    return whole;
  }
  for (;;) {
    const std::size_t end = memoText.find(lineBreak);
    whole += memoText.substr(0, end);
    whole += "\r\n";
    if (end == std::string_view::npos) {
      return whole;
    }
    memoText.remove_prefix(end + lineBreak.size());
  }
}

}  // namespace forms::form1
