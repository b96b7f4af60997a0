// A fresh root for one test, with the recorder's two files at their places under it.
#pragma once

#include <string>
#include <vector>

#include "TestDatabase.h"
#include "support/TempDir.h"

namespace printlogtest {

inline std::string SchemaSql() {
    return testsupport::ReadFile(std::string(KMX_PRINTLOG_SOURCE) + "/schema.sql");
}

// The seven columns in the order the recorder sets them.
inline const std::vector<std::string> kColumns = {"用户名",   "计算机名", "文件名",  "打印时间",
                                                  "打印页数", "打印份数", "打印结果"};
inline const std::string kSelectColumns =
    "SELECT 用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果 FROM PRINTDOC_NET "
    "ORDER BY rowid";

class LogRoot {
  public:
    const std::string& root() const { return m_dir.path(); }
    std::string Smd() const { return m_dir / "Program Files/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT"; }
    std::string Db() const { return m_dir / "ProgramData/VELM/KMX4410RS/KMX4410RS.MDB"; }
    std::string ServerConfig() const {
        return m_dir / "ProgramData/VELM/KMX4410RS/KMX4410RS_PRINTLOG.INI";
    }

    void WriteSmd(std::string_view bytes) const { testsupport::WriteFile(Smd(), bytes); }
    // Section [Server] with the given Connection and any further "Key=value" lines.
    void WriteServerConfig(const std::string& connection, const std::string& more = "") const {
        testsupport::WriteFile(ServerConfig(),
                               "[Server]\r\nConnection=" + connection + "\r\n" + more);
    }

    // The database as the install step makes it, or with the given schema instead.
    void InstallDatabase(const std::string& schema = SchemaSql()) const {
        testsupport::WriteFile(Db(), "");
        TestDatabase(Db()).Exec(schema);
    }

    Rows LoggedRows() const { return TestDatabase(Db()).Query(kSelectColumns); }
    std::string Integrity() const { return TestDatabase(Db()).Scalar("PRAGMA integrity_check"); }

  private:
    testsupport::TempDir m_dir;
};

}  // namespace printlogtest
