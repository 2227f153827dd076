#include "ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <string>

#include "TextRules.h"

namespace vcl {

QString TitleFromProgramPath(const QString& programPath) {
  QString name = QString::fromStdString(
      std::string(TitleStem(QFileInfo(programPath).fileName().toStdString())));
  if (name.size() > 1) {
    name = name.first(1) + name.sliced(1).toLower();
  }
  return name;
}

QString ApplicationTitle() {
  // The file as started (argv[0]), not the target of a symlink to it: that is the name the user
  // chose to run.
  const QStringList args = QCoreApplication::arguments();
  const QString program = (args.isEmpty() || args.first().isEmpty())
                              ? QCoreApplication::applicationFilePath()
                              : args.first();
  return TitleFromProgramPath(program);
}

}  // namespace vcl
