#include "IniDocument.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "IniDialect.h"

namespace k38::ini {

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {
  if (bytes_.size() >= kMaxBytes) throw std::length_error("INI file too large");
  Parse();
}

bool IniDocument::HasUtf8Bom() const noexcept { return bytes_.starts_with(kUtf8Bom); }

void IniDocument::Parse() {
  const char* const data = bytes_.data();
  const std::size_t size = bytes_.size();
  lines_.reserve(static_cast<std::size_t>(std::count(bytes_.begin(), bytes_.end(), '\n')) + 1);
  std::size_t pos = HasUtf8Bom() ? kUtf8Bom.size() : 0;
  bool first = true;
  // Kept across lines, so a file of lone CRs is not searched to its end once per line.
  std::size_t nextLf = 0;
  bool nextLfKnown = false;
  while (pos < size) {
    // The next LF, then any lone CR before it: both end a line, as does a CR LF pair.
    if (!nextLfKnown || nextLf < pos) {
      nextLfKnown = true;
      const void* lf = std::memchr(data + pos, '\n', size - pos);
      nextLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
    }
    std::size_t brk = nextLf;
    std::size_t end = nextLf < size ? nextLf + 1 : size;
    if (const void* cr = std::memchr(data + pos, '\r', brk - pos)) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
      if (at + 1 != brk) end = at + 1;  // a lone CR; else the CR of a CR LF pair
      brk = at;
    }
    Line line;
    line.begin = static_cast<Offset>(first ? 0 : pos);
    line.contentEnd = static_cast<Offset>(brk);
    line.end = static_cast<Offset>(end);
    ClassifyLine(line, pos);

    if (line.kind == LineKind::Header) {
      if (!sections_.empty()) sections_.back().bodyEnd = lines_.size();
      Section section;
      section.headerLine = lines_.size();
      firstSectionByName_.try_emplace(LowerAscii(NameOf(line)), sections_.size());
      sections_.push_back(section);
    } else if (line.kind == LineKind::Key && !sections_.empty()) {
      sections_.back().lastKeyLine = lines_.size();
    }
    lines_.push_back(line);
    pos = end;
    first = false;
  }
  if (!sections_.empty()) sections_.back().bodyEnd = lines_.size();
}

void IniDocument::ClassifyLine(Line& line, std::size_t contentBegin) const {
  const std::string_view content(bytes_.data() + contentBegin, line.contentEnd - contentBegin);
  std::size_t lead = 0;
  while (lead < content.size() && IsBlank(content[lead])) ++lead;
  const std::string_view text = content.substr(lead);
  const auto offsetOf = [&](std::string_view part) {
    return static_cast<Offset>(part.data() - bytes_.data());
  };

  if (text.empty()) {
    line.kind = LineKind::Blank;
    return;
  }
  if (text.front() == ';' || text.starts_with("//")) {
    line.kind = LineKind::Comment;
    return;
  }
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      line.kind = LineKind::Other;
      return;
    }
    const std::string_view name = TrimBlanks(text.substr(1, close - 1));
    line.kind = LineKind::Header;
    line.nameBegin = offsetOf(name);
    line.nameEnd = static_cast<Offset>(line.nameBegin + name.size());
    return;
  }
  const std::size_t equals = text.find('=');
  const std::string_view name =
      equals == std::string_view::npos ? std::string_view() : TrimBlanks(text.substr(0, equals));
  if (name.empty()) {
    line.kind = LineKind::Other;
    return;
  }
  const std::string_view value = TrimBlanks(text.substr(equals + 1));
  line.kind = LineKind::Key;
  line.nameBegin = offsetOf(name);
  line.nameEnd = static_cast<Offset>(line.nameBegin + name.size());
  line.afterEquals = static_cast<Offset>(offsetOf(text) + equals + 1);
  // An empty trimmed value still gets a position: right after the "=" and its blanks.
  line.valueBegin = value.empty() ? line.contentEnd : offsetOf(value);
  line.valueEnd = static_cast<Offset>(line.valueBegin + value.size());
}

const Section* IniDocument::FindSection(std::string_view name) const {
  const auto found = firstSectionByName_.find(LowerAscii(name));
  return found == firstSectionByName_.end() ? nullptr : &sections_[found->second];
}

std::optional<std::size_t> IniDocument::FindKey(const Section& section,
                                                std::string_view key) const {
  for (std::size_t i = section.headerLine + 1; i < section.bodyEnd; ++i) {
    if (lines_[i].kind == LineKind::Key && NamesEqual(NameOf(lines_[i]), key)) return i;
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
  for (const Line& line : lines_) {
    if (line.HasLineBreak()) return LineBreakOf(line);
  }
  return kDefaultLineBreak;
}

}  // namespace k38::ini
