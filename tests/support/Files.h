#pragma once

#include <filesystem>
#include <string>
#include <string_view>

/// A new folder that is removed, with all in it, at the end of its scope.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  std::string operator/(std::string_view name) const { return path / name; }

 private:
  std::filesystem::path path;
};

/// Both throw on failure.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view content);
