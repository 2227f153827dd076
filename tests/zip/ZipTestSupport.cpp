#include "ZipTestSupport.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace k38::test {

fs::path ZipCorpus() {
  const fs::path p = fs::path(K38_CORPUS_DIR) / "zip";
  return fs::is_directory(p) ? p : fs::path();
}
fs::path BuiltUnzDll() {
  const char* other = std::getenv("K38_TEST_UNZDLL");
  return other != nullptr && *other != '\0' ? fs::path(other) : fs::path(K38_UNZDLL_PATH);
}
fs::path FakeUnzDll(const std::string& which) {
  return fs::path(K38_FAKE_UNZDLL_DIR) / ("fake_unzdll_" + which + ".so");
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

ScratchDir::ScratchDir() {
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() /
            ("k38-zip-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    if (fs::create_directory(path_)) break;
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

UnzExecRecord EveryEntryRecord(const std::string& archive, const std::string& destination,
                               std::uint32_t options, UnzCallback callback, void* user) {
  static const char* const kEveryName[] = {"*.*"};
  UnzExecRecord r{};
  r.size = sizeof r;
  r.version = UNZ_RECORD_VERSION;
  r.archivePath = archive.c_str();
  r.destination = destination.c_str();
  r.patterns = kEveryName;
  r.patternCount = 1;
  r.options = options;
  r.callback = callback;
  r.user = user;
  return r;
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    const fs::file_status st = it->symlink_status();
    if (fs::is_symlink(st)) {
      out[rel] = "link -> " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      out[rel] = "folder";
    } else {
      out[rel] = "file: " + ReadFile(it->path());
    }
  }
  return out;
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.is_regular_file() && !e.is_symlink()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> FakeZipHost::AskPassword(const std::string& entry) {
  asked.push_back(entry);
  if (passwords.empty()) return defaultPassword;
  auto answer = passwords.front();
  passwords.pop_front();
  return answer;
}

void FakeZipHost::ProcessPendingInput() {
  ++pumps;
  if (onPump) onPump(pumps);
}

namespace {

void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

std::string RawDeflate(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string ExtraFieldBytes(std::uint16_t id, const std::string& data) {
  std::string f;
  Put16(f, id);
  Put16(f, static_cast<std::uint32_t>(data.size()));
  return f + data;
}

std::string MakeZip(const std::vector<FixtureEntry>& entries) {
  std::string body, central;
  for (const FixtureEntry& e : entries) {
    const std::string packed = e.deflate ? RawDeflate(e.data) : e.data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    const auto offset = static_cast<std::uint32_t>(body.size());
    const std::uint16_t method = e.deflate ? 8 : 0;
    auto common = [&](std::string& s, const std::string& extra) {
      Put16(s, e.flags);
      Put16(s, method);
      Put16(s, 0x6000);  // 12:00
      Put16(s, 0x5A21);  // 2025-01-01
      Put32(s, crc);
      Put32(s, static_cast<std::uint32_t>(packed.size()));
      Put32(s, static_cast<std::uint32_t>(e.data.size()));
      Put16(s, static_cast<std::uint32_t>(e.name.size()));
      Put16(s, static_cast<std::uint32_t>(extra.size()));
    };
    Put32(body, 0x04034b50);
    Put16(body, 20);
    common(body, e.localExtra);
    body += e.name;
    body += e.localExtra;
    body += packed;
    Put32(central, 0x02014b50);
    Put16(central, e.dosAttributes != 0 ? 0x0014 : 0x0314);  // made by MS-DOS or Unix
    Put16(central, 20);
    common(central, e.centralExtra);
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, e.dosAttributes != 0 ? e.dosAttributes : e.unixMode << 16);
    Put32(central, offset);
    central += e.name;
    central += e.centralExtra;
  }
  std::string zip = body + central;
  Put32(zip, 0x06054b50);
  Put32(zip, 0);
  Put16(zip, static_cast<std::uint32_t>(entries.size()));
  Put16(zip, static_cast<std::uint32_t>(entries.size()));
  Put32(zip, static_cast<std::uint32_t>(central.size()));
  Put32(zip, static_cast<std::uint32_t>(body.size()));
  Put16(zip, 0);
  return zip;
}

namespace {

std::string WriteEncryptedZip(const std::vector<FixtureEntry>& entries, const std::string& password,
                              const std::string& encryption) {
  struct archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (archive_write_set_options(a, ("zip:encryption=" + encryption).c_str()) != ARCHIVE_OK ||
      archive_write_set_passphrase(a, password.c_str()) != ARCHIVE_OK) {
    std::string why = archive_error_string(a);
    archive_write_free(a);
    throw std::runtime_error("libarchive cannot encrypt: " + why);
  }
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
  for (const FixtureEntry& e : entries) {
    struct archive_entry* ae = archive_entry_new();
    archive_entry_set_pathname(ae, e.name.c_str());
    archive_entry_set_filetype(ae, AE_IFREG);
    archive_entry_set_perm(ae, 0644);
    archive_entry_set_size(ae, static_cast<la_int64_t>(e.data.size()));
    archive_write_header(a, ae);
    archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(ae);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buffer.data(), used);
}

std::uint32_t Get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

// One archive of the entries of `zips` (each without ZIP64 records or comment), in order: the
// writer takes one password per archive, so entries with passwords of their own are written
// apart and joined here.
std::string Join(const std::vector<std::string>& zips) {
  std::string body, central;
  std::uint32_t count = 0;
  for (const std::string& z : zips) {
    const std::size_t end = z.size() - 22;
    const std::uint32_t size = Get32(z, end + 12), offset = Get32(z, end + 16);
    count += Get32(z, end + 8) & 0xFFFF;
    std::string records = z.substr(offset, size);
    for (std::size_t at = 0; at < records.size();) {
      const std::uint32_t moved = Get32(records, at + 42) + static_cast<std::uint32_t>(body.size());
      for (int i = 0; i < 4; ++i) records[at + 42 + i] = static_cast<char>(moved >> (8 * i));
      at += 46 + (Get32(records, at + 28) & 0xFFFF) + (Get32(records, at + 30) & 0xFFFF) +
            (Get32(records, at + 32) & 0xFFFF);
    }
    body += z.substr(0, offset);
    central += records;
  }
  std::string zip = body + central;
  Put32(zip, 0x06054b50);
  Put32(zip, 0);
  Put16(zip, count);
  Put16(zip, count);
  Put32(zip, static_cast<std::uint32_t>(central.size()));
  Put32(zip, static_cast<std::uint32_t>(body.size()));
  Put16(zip, 0);
  return zip;
}

std::string WriteEncryptedZipWithOwnPasswords(const std::vector<FixtureEntry>& entries,
                                              const std::string& password,
                                              const std::string& encryption) {
  const bool own = std::any_of(entries.begin(), entries.end(),
                               [](const FixtureEntry& e) { return !e.password.empty(); });
  if (!own) return WriteEncryptedZip(entries, password, encryption);
  std::vector<std::string> parts;
  for (const FixtureEntry& e : entries) {
    parts.push_back(WriteEncryptedZip({e}, e.password.empty() ? password : e.password, encryption));
  }
  return Join(parts);
}

// Whether libarchive refuses `password` at the quick check ("Incorrect passphrase"), before
// any data is decrypted, for each entry in turn.
std::vector<bool> RefusedAtTheCheck(const std::string& zip, const std::string& password) {
  std::vector<bool> refused;
  struct archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  archive_read_add_passphrase(a, password.c_str());
  bool open = archive_read_open_memory(a, zip.data(), zip.size()) == ARCHIVE_OK;
  struct archive_entry* ae = nullptr;
  while (open && archive_read_next_header(a, &ae) == ARCHIVE_OK) {
    char byte;
    const la_ssize_t r = archive_read_data(a, &byte, 1);
    const char* why = archive_error_string(a);
    refused.push_back(r < 0 && why != nullptr &&
                      std::string(why).find("passphrase") != std::string::npos);
  }
  archive_read_free(a);
  return refused;
}

bool RefusedAtOnce(const std::string& zip, const std::string& password) {
  const std::vector<bool> refused = RefusedAtTheCheck(zip, password);
  return !refused.empty() && std::all_of(refused.begin(), refused.end(), [](bool r) { return r; });
}

}  // namespace

std::string MakeEncryptedZip(const std::vector<FixtureEntry>& entries, const std::string& password,
                             const std::string& encryption,
                             const std::vector<std::string>& refused) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string zip = WriteEncryptedZipWithOwnPasswords(entries, password, encryption);
    if (std::all_of(refused.begin(), refused.end(),
                    [&](const std::string& p) { return RefusedAtOnce(zip, p); })) {
      return zip;
    }
  }
  throw std::runtime_error("no archive refuses the wrong passwords at their quick check");
}

std::string MakeEncryptedZipPassedBy(const std::vector<FixtureEntry>& entries,
                                     const std::string& password, std::size_t index,
                                     const std::string& lucky) {
  for (int attempt = 0; attempt < 5000; ++attempt) {
    std::string zip = WriteEncryptedZipWithOwnPasswords(entries, password, "traditional");
    const std::vector<bool> refused = RefusedAtTheCheck(zip, lucky);
    if (index < refused.size() && !refused[index]) return zip;
  }
  throw std::runtime_error("no archive lets the wrong password pass its quick check");
}

std::string WrongPasswordPassingTheCheck(const std::string& zip, const std::string& right) {
  for (int i = 0; i < 100000; ++i) {
    const std::string candidate = "wrong" + std::to_string(i);
    const std::vector<bool> refused = RefusedAtTheCheck(zip, candidate);
    if (candidate != right && !refused.empty() &&
        std::none_of(refused.begin(), refused.end(), [](bool r) { return r; })) {
      return candidate;
    }
  }
  throw std::runtime_error("no wrong password passes the quick check");
}

std::string JoinZips(const std::vector<std::string>& zips) { return Join(zips); }

}  // namespace k38::test
