/*
 * Points the process-wide NR_DATA_ROOT at a randomly named temporary folder that lives as long as
 * the object.
 */
#pragma once
// A private data root per test, removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace nr::mssql::test {

class TempDataRoot {
 public:
  TempDataRoot() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("nr-mssql-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    setenv("NR_DATA_ROOT", path_.c_str(), 1);
  }
  ~TempDataRoot() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace nr::mssql::test
