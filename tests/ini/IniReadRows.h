#pragma once
// The read table: what TIniFile returns for each file, as the platform's profile functions read it
// (IniReadTest.cpp), checked against those functions themselves where they are there
// (IniReadProfileWin32Test.cpp).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace k38::test {

struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> expected;  // nullopt: the default comes back
  bool eightBitOnly = false;            // the row's bytes mean something only in an 8-bit file
  bool engineChoice = false;            // our engine's choice, not the profile functions' reading
};

inline void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

inline const std::string kNul(1, '\0');

inline std::vector<ReadCase> IniReadRows() {
  return {
      ReadCase{"plain", "[fltsim.0]\nsim=k38tc\n", "fltsim.0", "sim", "k38tc"},
      ReadCase{"header_and_key_case", "[FLTSIM.0]\nSim=K38TC\n", "fltsim.0", "sim", "K38TC"},
      ReadCase{"missing_key", "[fltsim.0]\ntitle=x\n", "fltsim.0", "sim", std::nullopt},
      ReadCase{"missing_section", "[fltsim.1]\nsim=x\n", "fltsim.0", "sim", std::nullopt},
      ReadCase{"empty_value", "[fltsim.0]\nsim=\n", "fltsim.0", "sim", ""},
      ReadCase{"blanks_trimmed", "[ fltsim.0 ]\n \t sim \t=\t k38tc \t\r\n", "fltsim.0", "sim",
               "k38tc"},
      ReadCase{"double_quotes_dropped", "[s]\nui_variation=\"K-38 Quorvane\"\n", "s",
               "ui_variation", "K-38 Quorvane"},
      ReadCase{"single_quotes_dropped", "[s]\nk='v w'\n", "s", "k", "v w"},
      ReadCase{"only_one_pair_dropped", "[s]\nk=\"\"v\"\"\n", "s", "k", "\"v\""},
      ReadCase{"unbalanced_quote_kept", "[s]\nk=\"K-38 Quorvane\n", "s", "k", "\"K-38 Quorvane"},
      ReadCase{"mismatched_quotes_kept", "[s]\nk=\"v'\n", "s", "k", "\"v'"},
      ReadCase{"blank_inside_quotes_kept", "[s]\nk=\" Blanco\"\n", "s", "k", " Blanco"},
      ReadCase{"inline_slash_comment_is_value", "[s]\nk=v // note\n", "s", "k", "v // note"},
      ReadCase{"inline_semicolon_is_value", "[s]\nk=2048;\n", "s", "k", "2048;"},
      ReadCase{"semicolon_line_is_comment", "[s]\n;k=old\nk=new\n", "s", "k", "new"},
      ReadCase{"slash_line_is_comment", "[s]\n//k=old\nk=new\n", "s", "k", "new"},
      ReadCase{"first_duplicate_key", "[s]\nk=first\nk=second\n", "s", "k", "first"},
      ReadCase{"first_duplicate_header", "[s]\nk=first\n[t]\nx=1\n[S]\nk=second\n", "s", "k",
               "first"},
      ReadCase{"key_only_in_second_header", "[s]\na=1\n[s]\nk=second\n", "s", "k", std::nullopt},
      ReadCase{"bom_does_not_hide_first_section", "\xEF\xBB\xBF[fltsim.0]\r\nsim=k38tc\r\n",
               "fltsim.0", "sim", "k38tc", true},
      ReadCase{"header_comment_ignored", "[fuel]   // tanks\nk=v\n", "fuel", "k", "v"},
      ReadCase{"no_final_line_break", "[s]\nk=v", "s", "k", "v"},
      ReadCase{"cr_only_breaks", "[s]\rk=v\r", "s", "k", "v"},
      ReadCase{"equals_in_value", "[s]\nk=a=b\n", "s", "k", "a=b"},
      ReadCase{"value_case_kept", "[s]\nk=K38TC\n", "S", "K", "K38TC"},
      ReadCase{"key_before_any_header", "k=v\n[s]\n", "s", "k", std::nullopt},
      ReadCase{"unclosed_header_is_not_a_section", "[s\nk=v\n", "s", "k", std::nullopt},
      // The platform's reading, where a first version of the engine differed from it.
      ReadCase{"nul_ends_the_value", "[s]\nk=x" + kNul + "y\n", "s", "k", "x"},
      ReadCase{"nul_ends_the_line", "[s]\n" + kNul + "k=v\n", "s", "k", std::nullopt},
      ReadCase{"header_ends_at_its_last_bracket", "[fltsim.1] // repaint [v2]\nk=v\n", "fltsim.1",
               "k", std::nullopt},
      ReadCase{"header_name_up_to_the_last_bracket", "[fltsim.1] // repaint [v2]\nk=v\n",
               "fltsim.1] // repaint [v2", "k", "v"},
      ReadCase{"vertical_tab_and_form_feed_trimmed", "[\vs\f]\n\v k\f=\f v \v\n", "s", "k", "v"},
      ReadCase{"ctrl_z_at_the_end_trimmed", "[fltsim.0]\r\nsim=k38tc\x1A", "fltsim.0", "sim",
               "k38tc"},
      ReadCase{"ctrl_z_line_at_the_end", "[s]\r\nk=v\r\n\x1A", "s", "k", "v"},
      ReadCase{"name_only_line_reads_empty", "[s]\n  k  \n", "s", "k", ""},
      ReadCase{"name_only_line_hides_a_later_value", "[s]\nk\nk=v\n", "s", "k", ""},
      ReadCase{"name_only_line_after_a_value_hides_nothing", "[s]\nk=v\nk\n", "s", "k", "v"},
      ReadCase{"eight_bit_value_as_it_stands", "[s]\nk=\xE9t\xE9 \xA9\n", "s", "k",
               "\xE9t\xE9 \xA9"},
      // Kept choices of the engine.
      ReadCase{"utf8_bom_file_returns_raw_utf8", "\xEF\xBB\xBF[s]\nk=\xC3\xA9\n", "s", "k",
               "\xC3\xA9", true, true},
      // UTF-16 files with bytes an 8-bit row cannot make.
      ReadCase{"utf16_beyond_latin1_reads_as_question_mark",
               std::string("\xFF\xFE[\0s\0]\0\n\0k\0=\0\xAC\x20\x3D\xD8\x00\xDE\n\0", 22), "s", "k",
               "??", true},
      ReadCase{"utf16_odd_last_byte_ignored", std::string("\xFF\xFE[\0s\0]\0\n\0k\0=\0v\0X", 17),
               "s", "k", "v", true},
      ReadCase{"utf16_big_endian_beyond_latin1_reads_as_question_mark",
               std::string("\xFE\xFF\0[\0s\0]\0\n\0k\0=\x20\xAC\xD8\x3D\xDE\x00\0\n", 22), "s", "k",
               "??", true},
      ReadCase{"utf16_big_endian_odd_last_byte_ignored",
               std::string("\xFE\xFF\0[\0s\0]\0\n\0k\0=\0vX", 17), "s", "k", "v", true}};
}

}  // namespace k38::test
