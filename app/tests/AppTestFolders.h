#pragma once
// A fresh per-user world for one test: settings, data, pipes and the stand-in servers'
// data all live in one temporary folder that is removed afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/factory/NRCoreModule.h"
#include "platform/settings/DataRoot.h"
#include "standins/db2/Server.h"
#include "standins/mssql/store/MsSession.h"

class UserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nr-app-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "NR_DATA_ROOT"}) {
      const std::filesystem::path folder = root_ / name;
      std::filesystem::create_directories(folder);
      ::setenv(name, folder.c_str(), 1);
    }
  }
  void TearDown() override {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "NR_DATA_ROOT"}) ::unsetenv(name);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // The servers of a run: the core started, the MS SQL Server database "Small" whose table
  // dbo.Items (ID INT primary key, Name NVARCHAR(40)) holds the rows given as a VALUES list,
  // and an empty DB2 database TARGET.
  static void MakeSmallServers(std::u16string_view itemRows) {
    ASSERT_EQ(NRCoreInit(u""), 1);
    {
      nr::mssql::MsSession ms(u"localhost", u"");
      ms.CreateDatabase(u"Small");
      ms.UseDatabase(u"Small");
      ms.Run(u"CREATE TABLE [dbo].[Items] ([ID] INT NOT NULL PRIMARY KEY, [Name] NVARCHAR(40) NULL)");
      ms.Run(u"INSERT INTO [dbo].[Items] ([ID], [Name]) VALUES " + std::u16string(itemRows));
    }
    db2::CreateDatabase(nr::StandinDataRoot(), u"TARGET");
  }

  static std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // UTF-8 text as the UTF-16LE bytes of a session file, "\n" becoming CR LF.
  static std::string SessionBytes(std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text) {
      if (c == u'\n') bytes += std::string("\r\0\n\0", 4);
      else {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
      }
    }
    return bytes;
  }

  std::filesystem::path root_;
};
