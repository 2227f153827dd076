#pragma once
// A parsed copy of an INI file that keeps every byte: the file's bytes plus, for each line, where
// its parts lie. Nothing is normalised; the editor copies unchanged byte ranges straight from
// Bytes(). See IniDialect.h for how lines are classified.
//
// Contract: any byte sequence parses (binary garbage, NUL bytes, very long lines, no final line
// break, mixed line breaks); a malformed line is kept as an Other line and never read. An empty
// sequence (a missing or unreadable file) gives a document without lines or sections. Offsets are
// 32-bit to keep the line table small; a file of kMaxBytes or more is not parsed (the loader treats
// it as unreadable).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace k38::ini {

enum class LineKind : std::uint8_t { Blank, Comment, Header, Key, Other };

using Offset = std::uint32_t;
/// Files this size or larger are not parsed.
inline constexpr std::size_t kMaxBytes = 0xFFFFFFFFu;

/// Byte offsets into IniDocument::Bytes(). Ranges are half-open.
struct Line {
  Offset begin = 0;       ///< first byte of the line (0 for the first line, BOM included)
  Offset contentEnd = 0;  ///< first byte of the line break, or the end of the file
  Offset end = 0;         ///< one past the line break
  Offset nameBegin = 0;   ///< Header and Key: the trimmed name
  Offset nameEnd = 0;
  Offset afterEquals = 0;  ///< Key: the byte after the first "="
  Offset valueBegin = 0;   ///< Key: the trimmed raw value (quotes not yet dropped)
  Offset valueEnd = 0;
  LineKind kind = LineKind::Other;

  bool HasLineBreak() const noexcept { return end > contentEnd; }
};

/// One header line and the lines under it, up to the next header or the end of the file.
struct Section {
  std::size_t headerLine = 0;              ///< index into Lines()
  std::size_t bodyEnd = 0;                 ///< one past the section's last line index
  std::optional<std::size_t> lastKeyLine;  ///< index of its last Key line, if any
};

class IniDocument {
 public:
  IniDocument() = default;
  /// Parses `bytes`; throws std::length_error when they reach kMaxBytes.
  explicit IniDocument(std::string bytes);

  const std::string& Bytes() const noexcept { return bytes_; }
  const std::vector<Line>& Lines() const noexcept { return lines_; }
  bool HasUtf8Bom() const noexcept;

  /// The first section with this name (ASCII case-insensitive), or nullptr.
  const Section* FindSection(std::string_view name) const;
  /// Index of the first Key line of `key` in `section`, if any.
  std::optional<std::size_t> FindKey(const Section& section, std::string_view key) const;

  /// The value read for section/key (trimmed, one pair of quotes dropped), or nullopt when the
  /// section or the key is missing.
  std::optional<std::string_view> ReadValue(std::string_view section, std::string_view key) const;
  /// True when the section's first header has at least one Key line under it.
  bool SectionPresent(std::string_view section) const;

  std::string_view NameOf(const Line& line) const noexcept;
  std::string_view RawValueOf(const Line& line) const noexcept;
  std::string_view LineBreakOf(const Line& line) const noexcept;
  /// The break the file uses: that of its first line that has one, else kDefaultLineBreak.
  std::string_view PreferredLineBreak() const noexcept;

 private:
  void Parse();
  void ClassifyLine(Line& line, std::size_t contentBegin) const;

  std::string bytes_;
  std::vector<Line> lines_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> firstSectionByName_;  // lower-case name -> index
};

}  // namespace k38::ini
