#include "IniEditor.h"

#include <optional>

namespace k38::ini {

namespace {

std::string Splice(std::string_view bytes, std::size_t from, std::size_t to,
                   std::string_view replacement) {
  std::string result;
  result.reserve(bytes.size() - (to - from) + replacement.size());
  result.append(bytes.substr(0, from));
  result.append(replacement);
  result.append(bytes.substr(to));
  return result;
}

std::string KeyLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  return line;
}

// Adds `text` (one or more lines, without a final break) as lines following `anchor`.
std::string InsertAfter(const IniDocument& document, const Line& anchor, std::string_view text) {
  std::string inserted;
  if (anchor.HasLineBreak()) {
    inserted.append(text);
    inserted.append(document.LineBreakOf(anchor));
  } else {
    // The anchor is the last line and has no break; the file keeps ending without one.
    inserted.append(document.PreferredLineBreak());
    inserted.append(text);
  }
  return Splice(document.Bytes(), anchor.end, anchor.end, inserted);
}

}  // namespace

std::string SetValue(const IniDocument& document, std::string_view section, std::string_view key,
                     std::string_view value) {
  const std::vector<Line>& lines = document.Lines();
  if (const Section* found = document.FindSection(section)) {
    if (const auto keyLine = document.FindKey(*found, key)) {
      const Line& line = lines[*keyLine];
      if (line.kind == LineKind::NameOnly) {
        // The platform reads this line as the key; it becomes "key=value" in its place.
        std::string rest = "=";
        rest.append(value);
        return Splice(document.Bytes(), line.nameEnd, line.contentEnd, rest);
      }
      const std::size_t from = value.empty() ? line.afterEquals : line.valueBegin;
      return Splice(document.Bytes(), from, line.contentEnd, value);
    }
    const Line& anchor = lines[found->lastKeyLine.value_or(found->headerLine)];
    return InsertAfter(document, anchor, KeyLine(key, value));
  }

  const std::optional<Line> last = document.LastLine();
  const std::string_view lineBreak =
      last && last->HasLineBreak() ? document.LineBreakOf(*last) : document.PreferredLineBreak();
  std::string block = "[";
  block.append(section).append("]");
  block.append(lineBreak);
  block.append(KeyLine(key, value));
  if (!last) {
    // Nothing but perhaps a BOM: the new lines start the file and end with a break.
    block.append(lineBreak);
    return document.Bytes() + block;
  }
  const bool endsInBlankLine = last->kind == LineKind::Blank && last->HasLineBreak();
  std::string prefix;
  if (!endsInBlankLine) prefix.append(lineBreak);  // the blank line before the new section
  prefix.append(block);
  return InsertAfter(document, *last, prefix);
}

}  // namespace k38::ini
