#include "IniDocument.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "IniDialect.h"

namespace k38::ini {

IniDocument::IniDocument(std::string fileBytes) {
  if (fileBytes.size() > kMaxFileBytes) throw std::length_error("INI file too large");
  encoding_ = DetectEncoding(fileBytes);
  bytes_ = IsUtf16(encoding_) ? Utf16ToUtf8(fileBytes, encoding_, oddByte_) : std::move(fileBytes);
  Parse();
}

IniDocument::IniDocument(std::string text, FileEncoding encoding, std::string oddByte)
    : bytes_(std::move(text)), encoding_(encoding), oddByte_(std::move(oddByte)) {
  // UTF-8 of a UTF-16 file is at most one and a half times its size.
  if (bytes_.size() > kMaxFileBytes * 2) throw std::length_error("INI file too large");
  Parse();
}

std::string IniDocument::FileBytes() const {
  if (encoding_ == FileEncoding::EightBit) return bytes_;
  return Utf8ToUtf16(bytes_, encoding_) + oddByte_;
}

bool IniDocument::HasUtf8Bom() const noexcept { return bytes_.starts_with(kUtf8Bom); }

namespace {

// Finds where each line ends: an LF, a lone CR, or a CR LF pair. The next LF is kept across
// lines, so a file of lone CRs is not searched to its end once per line.
class LineBreaks {
 public:
  explicit LineBreaks(std::string_view bytes) : bytes_(bytes) {}

  struct Break {
    std::size_t contentEnd;  // where the break starts
    std::size_t end;         // where the next line starts
  };

  Break After(std::size_t pos) {
    const char* const data = bytes_.data();
    const std::size_t size = bytes_.size();
    if (!nextLfKnown_ || nextLf_ < pos) {
      nextLfKnown_ = true;
      const void* lf = std::memchr(data + pos, '\n', size - pos);
      nextLf_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
    }
    Break b{nextLf_, nextLf_ < size ? nextLf_ + 1 : size};
    if (const void* cr = std::memchr(data + pos, '\r', b.contentEnd - pos)) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
      if (at + 1 != b.contentEnd) b.end = at + 1;  // a lone CR; else the CR of a CR LF pair
      b.contentEnd = at;
    }
    return b;
  }

 private:
  std::string_view bytes_;
  std::size_t nextLf_ = 0;
  bool nextLfKnown_ = false;
};

}  // namespace

void IniDocument::Parse() {
  const std::size_t size = bytes_.size();
  std::size_t pos = HasUtf8Bom() ? kUtf8Bom.size() : 0;
  // Real files hold no NUL; one search of the whole file spares one per line.
  hasNul_ = std::memchr(bytes_.data(), '\0', size) != nullptr;
  bool first = true;
  LineBreaks breaks(bytes_);
  while (pos < size) {
    const LineBreaks::Break b = breaks.After(pos);
    Line line = MakeLine(first ? 0 : pos, b.contentEnd, b.end);
    ClassifyLine(line, pos, !sections_.empty());
    Record(line);
    pos = b.end;
    first = false;
  }
  if (!sections_.empty()) sections_.back().bodyEnd = lines_.size();
}

void IniDocument::Record(const Line& line) {
  if (!firstBreak_ && line.HasLineBreak()) firstBreak_ = line;
  if (line.kind == LineKind::Header) {
    if (!sections_.empty()) sections_.back().bodyEnd = lines_.size();
    Section section;
    section.headerLine = lines_.size();
    firstSectionByName_.try_emplace(LowerAscii(NameOf(line)), sections_.size());
    sections_.push_back(section);
  } else if (line.kind == LineKind::Key && !sections_.empty()) {
    sections_.back().lastKeyLine = lines_.size();
  }
  // Only named lines are kept: blank and comment lines would cost more than their bytes.
  if (line.kind == LineKind::Header || line.kind == LineKind::Key ||
      line.kind == LineKind::NameOnly) {
    lines_.push_back(line);
  }
  lastLine_ = line;
}

Line IniDocument::MakeLine(std::size_t begin, std::size_t contentEnd, std::size_t end) const {
  Line line;
  line.begin = static_cast<Offset>(begin);
  line.contentEnd = static_cast<Offset>(contentEnd);
  line.end = static_cast<Offset>(end);
  return line;
}

void IniDocument::ClassifyLine(Line& line, std::size_t contentBegin, bool inSection) const {
  std::string_view content(bytes_.data() + contentBegin, line.contentEnd - contentBegin);
  // The line as read ends at a NUL, as a C string does; the bytes after it stay in the file.
  if (hasNul_) content = content.substr(0, content.find('\0'));
  const auto visibleEnd = static_cast<Offset>(contentBegin + content.size());
  std::size_t lead = 0;
  while (lead < content.size() && IsBlank(content[lead])) ++lead;
  const std::string_view text = content.substr(lead);
  const auto offsetOf = [&](std::string_view part) {
    return static_cast<Offset>(part.data() - bytes_.data());
  };
  const auto setName = [&](std::string_view name) {
    line.nameBegin = offsetOf(name);
    line.nameEnd = static_cast<Offset>(line.nameBegin + name.size());
  };

  if (TrimBlanks(text).empty()) {
    line.kind = LineKind::Blank;
    return;
  }
  if (text.front() == ';' || text.starts_with("//")) {
    line.kind = LineKind::Comment;
    return;
  }
  if (text.front() == '[') {
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos) {
      line.kind = LineKind::Other;
      return;
    }
    line.kind = LineKind::Header;
    setName(TrimBlanks(text.substr(1, close - 1)));
    return;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    if (!inSection) {
      line.kind = LineKind::Other;
      return;
    }
    line.kind = LineKind::NameOnly;
    setName(TrimBlanks(text));
    line.valueBegin = line.valueEnd = line.nameEnd;
    return;
  }
  const std::string_view name = TrimBlanks(text.substr(0, equals));
  if (name.empty()) {
    line.kind = LineKind::Other;
    return;
  }
  const std::string_view value = TrimBlanks(text.substr(equals + 1));
  line.kind = LineKind::Key;
  setName(name);
  line.afterEquals = static_cast<Offset>(offsetOf(text) + equals + 1);
  // An empty trimmed value still gets a position: right after the "=" and its blanks.
  line.valueBegin = value.empty() ? visibleEnd : offsetOf(value);
  line.valueEnd = static_cast<Offset>(line.valueBegin + value.size());
}

std::optional<Line> IniDocument::LastLine() const { return lastLine_; }

const Section* IniDocument::FindSection(std::string_view name) const {
  const auto found = firstSectionByName_.find(LowerAscii(name));
  return found == firstSectionByName_.end() ? nullptr : &sections_[found->second];
}

std::optional<std::size_t> IniDocument::FindKey(const Section& section,
                                                std::string_view key) const {
  for (std::size_t i = section.headerLine + 1; i < section.bodyEnd; ++i) {
    const Line& line = lines_[i];
    if ((line.kind == LineKind::Key || line.kind == LineKind::NameOnly) &&
        NamesEqual(NameOf(line), key)) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> IniDocument::ReadValue(std::string_view section,
                                                       std::string_view key) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return std::nullopt;
  const auto keyLine = FindKey(*found, key);
  if (!keyLine) return std::nullopt;
  return Unquote(RawValueOf(lines_[*keyLine]));
}

bool IniDocument::SectionPresent(std::string_view section) const {
  const Section* found = FindSection(section);
  return found != nullptr && found->lastKeyLine.has_value();
}

std::vector<std::string_view> IniDocument::SectionNames() const {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const std::string_view name = NameOf(lines_[sections_[i].headerLine]);
    if (FindSection(name) == &sections_[i]) names.push_back(name);
  }
  return names;
}

std::string_view IniDocument::NameOf(const Line& line) const noexcept {
  return std::string_view(bytes_).substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

std::string_view IniDocument::RawValueOf(const Line& line) const noexcept {
  return std::string_view(bytes_).substr(line.valueBegin, line.valueEnd - line.valueBegin);
}

std::string_view IniDocument::LineBreakOf(const Line& line) const noexcept {
  return std::string_view(bytes_).substr(line.contentEnd, line.end - line.contentEnd);
}

std::string_view IniDocument::PreferredLineBreak() const noexcept {
  return firstBreak_ ? LineBreakOf(*firstBreak_) : kDefaultLineBreak;
}

}  // namespace k38::ini
