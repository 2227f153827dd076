#include "TIniFile.h"

#include <memory>

#include "AtomicFileWriter.h"
#include "IniDialect.h"
#include "IniEditor.h"
#include "IniFileCache.h"
#include "IniFileEdit.h"

namespace k38 {

TIniFile::TIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}

TIniFile::~TIniFile() { UpdateFile(); }

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) const {
  const ini::LoadedDocument loaded = ini::LoadDocument(fileName_);
  const auto value = loaded.document->ReadValue(section, ident);
  return std::string(value.value_or(defaultValue));
}

bool TIniFile::SectionExists(std::string_view section) const {
  return ini::LoadDocument(fileName_).document->SectionPresent(section);
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
  if (!ini::IsWritableSectionName(section) || !ini::IsWritableKeyName(ident)) ThrowWriteError();

  // Read, edited and replaced under the writers' lock; made again when the file changed.
  const auto edit = [&](const ini::LoadedDocument& loaded) {
    // Writing over a file we could not read would lose everything in it.
    if (loaded.state == ini::FileState::Unreadable || loaded.state == ini::FileState::NotRegular) {
      ThrowWriteError();
    }
    std::string bytes =
        ini::SetValue(*loaded.document, section, ident, ini::SingleLineValue(value));
    if (bytes.size() >= ini::kMaxBytes) ThrowWriteError();
    auto updated = std::make_shared<const ini::IniDocument>(std::move(bytes));
    return ini::DocumentEdit{updated->Bytes(), std::move(updated)};
  };
  if (ini::EditDocument(fileName_, edit)) ThrowWriteError();
}

void TIniFile::UpdateFile() noexcept {}

void TIniFile::ThrowWriteError() const {
  throw EIniFileException("Unable to write to " + fileName_.string());
}

}  // namespace k38
