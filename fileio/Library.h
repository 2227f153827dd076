#pragma once
// A shared library loaded at run time, unloaded with the object.
//
// A path is checked first, without blocking, to be a regular file: the system's loader would wait
// forever on a pipe placed at the library's name.

#include <string>

namespace k38::fileio {

class Library {
 public:
  Library() noexcept = default;
  ~Library();
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  /// Loads `file`: a path when it holds a folder separator, else a name for the system's library
  /// search. All its own dependencies are resolved now. On failure `error` holds the loader's text.
  static Library Load(const std::string& file, std::string& error);

  bool IsLoaded() const noexcept { return handle_ != nullptr; }
  /// The address of the exported `name`, or null.
  void* Symbol(const char* name) const;
  template <typename Function>
  Function Entry(const char* name) const {
    return reinterpret_cast<Function>(Symbol(name));
  }

 private:
  explicit Library(void* handle) noexcept : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace k38::fileio
