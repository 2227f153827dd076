#include "TIniFile.h"

#include <memory>

#include "AtomicFileWriter.h"
#include "IniDialect.h"
#include "IniEditor.h"
#include "IniEncoding.h"
#include "IniFileCache.h"
#include "IniFileEdit.h"
#include "LockWait.h"

namespace k38 {

namespace {

// Names and values cross between the program's 8-bit text and the document's own form here.
std::string ToDocumentText(const ini::IniDocument& document, std::string_view text) {
  return ini::IsUtf16(document.Encoding()) ? ini::Latin1ToUtf8(text) : std::string(text);
}

std::string FromDocumentText(const ini::IniDocument& document, std::string_view text) {
  return ini::IsUtf16(document.Encoding()) ? ini::Utf8ToLatin1(text) : std::string(text);
}

}  // namespace

TIniFile::TIniFile(std::filesystem::path fileName, WaitingCall whileWaiting)
    : fileName_(std::move(fileName)), whileWaiting_(std::move(whileWaiting)) {}

TIniFile::~TIniFile() { UpdateFile(); }

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) const {
  const auto document = ReadableDocument();
  const auto value =
      document->ReadValue(ToDocumentText(*document, section), ToDocumentText(*document, ident));
  return value ? FromDocumentText(*document, *value) : std::string(defaultValue);
}

bool TIniFile::SectionExists(std::string_view section) const {
  const auto document = ReadableDocument();
  return document->SectionPresent(ToDocumentText(*document, section));
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadKeyOfEverySection(
    std::string_view ident) const {
  const auto document = ReadableDocument();
  const std::string key = ToDocumentText(*document, ident);
  std::vector<std::pair<std::string, std::string>> found;
  for (const std::string_view section : document->SectionNames()) {
    if (const auto value = document->ReadValue(section, key)) {
      found.emplace_back(FromDocumentText(*document, section), FromDocumentText(*document, *value));
    }
  }
  return found;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
  if (!ini::IsWritableSectionName(section)) ThrowWriteError();
  WriteStringInChosenSection([section] { return std::string(section); }, ident, value);
}

std::string TIniFile::WriteStringInChosenSection(const SectionChoice& choose,
                                                 std::string_view ident, std::string_view value) {
  if (!ini::IsWritableKeyName(ident)) ThrowWriteError();

  // Read, edited and replaced under the writers' lock; made again when the file changed.
  std::string section;
  const auto edit = [&](const ini::LoadedDocument& loaded) {
    // Writing over a file we could not read would lose everything in it.
    if (loaded.state != ini::FileState::Read && loaded.state != ini::FileState::Missing) {
      ThrowWriteError();
    }
    section = choose();
    if (!ini::IsWritableSectionName(section)) ThrowWriteError();
    const ini::IniDocument& document = *loaded.document;
    std::string text =
        ini::SetValue(document, ToDocumentText(document, section), ToDocumentText(document, ident),
                      ToDocumentText(document, ini::SingleLineValue(value)));
    auto updated = std::make_shared<const ini::IniDocument>(std::move(text), document.Encoding(),
                                                            document.OddByte());
    std::string bytes = updated->FileBytes();
    // A file we would refuse to read back is not written.
    if (bytes.size() > ini::kMaxFileBytes) ThrowWriteError();
    return ini::DocumentEdit{std::move(bytes), std::move(updated)};
  };
  fileio::LockWait wait;
  wait.whileWaiting = whileWaiting_;
  if (ini::EditDocument(fileName_, edit, fileio::FileWriteCalls::Standard(), wait)) {
    ThrowWriteError();
  }
  return section;
}

void TIniFile::UpdateFile() noexcept {}

std::shared_ptr<const ini::IniDocument> TIniFile::ReadableDocument() const {
  ini::LoadedDocument loaded = ini::LoadDocument(fileName_, ini::kMaxReadBytes);
  if (loaded.state == ini::FileState::TooLarge) {
    throw EIniFileTooLarge(fileName_.filename().string() + " is too large");
  }
  return std::move(loaded.document);
}

void TIniFile::ThrowWriteError() const {
  throw EIniFileException("Unable to write to " + fileName_.string());
}

}  // namespace k38
