#pragma once
// A scratch aircraft folder made the current directory for the life of the object, as the
// installer expects to be started in it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class AircraftFolder {
 public:
  // With the data folder and "Aircraft.cfg" holding `config` (none when null).
  explicit AircraftFolder(const QByteArray& config, bool withDataFolder = true)
      : previous_(QDir::currentPath()) {
    if (withDataFolder) {
      QDir(dir_.path()).mkdir(QStringLiteral("k38-plov-data"));
    }
    if (!config.isNull()) {
      QFile file(Path("Aircraft.cfg"));
      if (file.open(QIODevice::WriteOnly)) {
        file.write(config);
      }
    }
    QDir::setCurrent(dir_.path());
  }
  ~AircraftFolder() { QDir::setCurrent(previous_); }
  AircraftFolder(const AircraftFolder&) = delete;
  AircraftFolder& operator=(const AircraftFolder&) = delete;

  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  QByteArray Read(const char* name) const {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The sample configuration the demo and the end-to-end test use.
  static QByteArray DemoConfig() {
    QFile file(QStringLiteral(K38_DEMO_AIRCRAFT_DIR "/Aircraft.cfg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QString previous_;
  QTemporaryDir dir_;
};
