#pragma once
// A parsed copy of an INI file that keeps every byte: the file's text plus, for each line that
// carries a name (headers, key lines, name-only lines), where its parts lie. Nothing is
// normalised; the editor copies unchanged byte ranges straight from Bytes(). See IniDialect.h for
// how lines are classified.
//
// Contract: any byte sequence parses (binary garbage, NUL bytes, very long lines, no final line
// break, mixed line breaks); a malformed line is an Other line and never read. An empty sequence
// (a missing or unreadable file) gives a document without lines or sections. Blank, comment and
// other lines take no room in the line table, so a file of blank lines costs no more than its
// bytes. A UTF-16 file (either byte order) is held as UTF-8 text (IniEncoding.h) and FileBytes()
// gives it back as UTF-16 of its byte order. Files larger than kMaxFileBytes are not read at all
// (the loader refuses them first).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "IniEncoding.h"

namespace k38::ini {

enum class LineKind : std::uint8_t { Blank, Comment, Header, Key, NameOnly, Other };

using Offset = std::uint32_t;
/// The largest file the engine holds: a larger one is refused before anything is allocated for it,
/// and a write that would make one is refused. Far above the few MB a real "Aircraft.cfg" reaches,
/// far below what the offsets and the machine's memory allow.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
/// What the reads leave for the writes of the piece of work that follows them: a section of a few
/// dozen keys takes a few KB, twice that in UTF-16.
inline constexpr std::size_t kRoomForWrites = std::size_t{64} << 10;
/// The largest file the reads accept, so that a file a read accepted always takes the writes that
/// follow it; a larger one reads as too large (TIniFile.h).
inline constexpr std::size_t kMaxReadBytes = kMaxFileBytes - kRoomForWrites;

/// Byte offsets into IniDocument::Bytes(). Ranges are half-open.
struct Line {
  Offset begin = 0;       ///< first byte of the line (0 for the first line, BOM included)
  Offset contentEnd = 0;  ///< first byte of the line break, or the end of the file
  Offset end = 0;         ///< one past the line break
  Offset nameBegin = 0;   ///< Header, Key and NameOnly: the trimmed name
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
  std::size_t bodyEnd = 0;                 ///< one past the section's last index in Lines()
  std::optional<std::size_t> lastKeyLine;  ///< index of its last Key line ("=" in it), if any
};

class IniDocument {
 public:
  IniDocument() = default;
  /// Parses a file's bytes (UTF-16 when they start with a UTF-16 byte order mark); throws
  /// std::length_error when they exceed kMaxFileBytes.
  explicit IniDocument(std::string fileBytes);
  /// Parses text that is already in the document's form (the editor's result for a file of
  /// `encoding`); `oddByte` is a UTF-16 file's undecodable last byte, kept at its end.
  IniDocument(std::string text, FileEncoding encoding, std::string oddByte = {});

  /// The text parsed: the file's bytes, or for a UTF-16 file its UTF-8 form.
  const std::string& Bytes() const noexcept { return bytes_; }
  /// The bytes the file holds for this text.
  std::string FileBytes() const;
  FileEncoding Encoding() const noexcept { return encoding_; }
  const std::string& OddByte() const noexcept { return oddByte_; }
  /// The lines that carry a name, in file order.
  const std::vector<Line>& Lines() const noexcept { return lines_; }
  bool HasUtf8Bom() const noexcept;

  /// The file's last line, of whatever kind, or nullopt when there is none.
  std::optional<Line> LastLine() const;

  /// The first section with this name (ASCII case-insensitive), or nullptr.
  const Section* FindSection(std::string_view name) const;
  /// Index of the first Key or NameOnly line of `key` in `section`, if any.
  std::optional<std::size_t> FindKey(const Section& section, std::string_view key) const;

  /// The value read for section/key (trimmed, one pair of quotes dropped; empty for a name-only
  /// line), or nullopt when the section or the key is missing.
  std::optional<std::string_view> ReadValue(std::string_view section, std::string_view key) const;
  /// True when the section's first header has at least one Key line under it.
  bool SectionPresent(std::string_view section) const;
  /// The names of the sections, each once (its first header), in file order.
  std::vector<std::string_view> SectionNames() const;

  std::string_view NameOf(const Line& line) const noexcept;
  std::string_view RawValueOf(const Line& line) const noexcept;
  std::string_view LineBreakOf(const Line& line) const noexcept;
  /// The break the file uses: that of its first line that has one, else kDefaultLineBreak.
  std::string_view PreferredLineBreak() const noexcept;

 private:
  void Parse();
  void Record(const Line& line);
  Line MakeLine(std::size_t begin, std::size_t contentEnd, std::size_t end) const;
  void ClassifyLine(Line& line, std::size_t contentBegin, bool inSection) const;

  std::string bytes_;
  FileEncoding encoding_ = FileEncoding::EightBit;
  std::string oddByte_;
  std::vector<Line> lines_;
  std::vector<Section> sections_;
  std::optional<Line> lastLine_;
  std::optional<Line> firstBreak_;  // the first line that has a break
  bool hasNul_ = false;
  std::unordered_map<std::string, std::size_t> firstSectionByName_;  // lower-case name -> index
};

}  // namespace k38::ini
