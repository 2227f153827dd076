#include "IniDocument.h"

#include "IniDialect.h"

namespace k38::ini {

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) { Parse(); }

bool IniDocument::HasUtf8Bom() const noexcept { return bytes_.starts_with(kUtf8Bom); }

void IniDocument::Parse() {
  const std::size_t size = bytes_.size();
  std::size_t pos = HasUtf8Bom() ? kUtf8Bom.size() : 0;
  bool first = true;
  while (pos < size) {
    Line line;
    line.begin = first ? 0 : pos;
    std::size_t brk = bytes_.find_first_of("\r\n", pos);
    if (brk == std::string::npos) brk = size;
    line.contentEnd = brk;
    line.end = brk;
    if (brk < size) {
      line.end = (bytes_[brk] == '\r' && brk + 1 < size && bytes_[brk + 1] == '\n') ? brk + 2
                                                                                   : brk + 1;
    }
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
    pos = line.end;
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
    return static_cast<std::size_t>(part.data() - bytes_.data());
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
    line.nameEnd = line.nameBegin + name.size();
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
  line.nameEnd = line.nameBegin + name.size();
  line.afterEquals = offsetOf(text) + equals + 1;
  // An empty trimmed value still gets a position: right after the "=" and its blanks.
  line.valueBegin = value.empty() ? line.contentEnd : offsetOf(value);
  line.valueEnd = line.valueBegin + value.size();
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
