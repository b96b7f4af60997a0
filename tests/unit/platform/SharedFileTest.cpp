// The profile calls beside a driver that rewrites the file in place (truncate, then write)
// without any lock of ours, and as a user who does not own the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>

#include "platform/ProfileStore.h"
#include "support/AsUser.h"
#include "support/TempDir.h"

namespace {

using platform::ProfileStore;
using testsupport::AsUser;
using testsupport::CanSwitchUsers;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr uid_t kDriverUser = 4242;
constexpr gid_t kSharedGroup = 4343;
constexpr uid_t kMonitorUser = 4545;
constexpr gid_t kMonitorGroup = 4546;

std::string KeepSection() {
    std::string text = "[KEEP]\r\n";
    for (int i = 1; i <= 20; ++i) {
        text += "Keep" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    }
    return text;
}

// A driver in the middle of its rewrite: it truncates the file, writes the first half, lets
// the test go on, pauses, writes the rest and closes. Ends with the destructor.
class HalfWrittenFile {
  public:
    HalfWrittenFile(const std::string& path, const std::string& text,
                    std::chrono::milliseconds pause) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            // The pause must be the pause asked for, not whatever a loaded machine makes of
            // it: a writer still asleep after the monitor's stillness window is a case the
            // window cannot see by design. Real-time priority where we may have it (root).
            const sched_param realtime{1};
            (void)::sched_setscheduler(0, SCHED_FIFO, &realtime);
            const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            const std::size_t half = text.size() / 2;
            (void)!::write(fd, text.data(), half);
            (void)!::write(ready[1], "r", 1);
            ::usleep(static_cast<useconds_t>(pause.count() * 1000));
            (void)!::write(fd, text.data() + half, text.size() - half);
            ::close(fd);
            ::_exit(0);
        }
        ::close(ready[1]);
        char c;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
    }
    ~HalfWrittenFile() {
        if (m_child > 0) ::waitpid(m_child, nullptr, 0);
    }
    HalfWrittenFile(const HalfWrittenFile&) = delete;
    HalfWrittenFile& operator=(const HalfWrittenFile&) = delete;

  private:
    pid_t m_child = -1;
};

struct RewriteCase {
    const char* name;
    bool asOtherUser;  // not the owner: no lease, the file's own age must tell
    std::chrono::milliseconds pause;
};

void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.name;
}

class DriverRewriteTest : public testing::TestWithParam<RewriteCase> {
  protected:
    void SetUp() override {
        if (GetParam().asOtherUser && !CanSwitchUsers()) GTEST_SKIP() << "needs root";
        ::chmod(dir.path().c_str(), 0777);
        WriteFile(file, before);
        ::chmod(file.c_str(), 0666);
    }
    // Runs fn as the monitor's user when the case asks for it, else here.
    bool Monitor(const std::function<bool()>& fn) const {
        if (!GetParam().asOtherUser) return fn();
        return AsUser(kMonitorUser, kMonitorGroup, {}, fn);
    }

    TempDir dir;
    std::string file = dir / "KMX4410RS_SMD.DAT";
    std::string before = KeepSection() + "[DRIVER]\r\nTick=1\r\n";
    std::string after = KeepSection() + "[DRIVER]\r\nTick=2\r\n";
};

TEST_P(DriverRewriteTest, AReadNeverSeesHalfTheFile) {
    const HalfWrittenFile driver(file, after, GetParam().pause);
    EXPECT_TRUE(Monitor([&] {
        const ProfileStore store;
        // Keep20 and the driver's key lie in the half not yet written.
        return store.ReadString(file, "KEEP", "Keep20", "missing", 260) == "value 20" &&
               store.ReadInt(file, "DRIVER", "Tick", -1) == 2;
    }));
}

TEST_P(DriverRewriteTest, AWriteWaitsForTheRewriteAndKeepsEveryKey) {
    {
        const HalfWrittenFile driver(file, after, GetParam().pause);
        EXPECT_TRUE(Monitor(
            [&] { return ProfileStore().WriteString(file, "DRVMSG", "STMreaddata", "1"); }));
    }
    EXPECT_EQ(ReadFile(file), after + "[DRVMSG]\r\nSTMreaddata=1\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverRewriteTest,
    testing::Values(RewriteCase{"Owner", false, std::chrono::milliseconds(200)},
                    RewriteCase{"OtherUser", true, std::chrono::milliseconds(5)}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

struct OwnerCase {
    const char* name;
    bool writerIsRoot;
    mode_t folderMode;
    uid_t folderOwner;
};

void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.name;
}

class ForeignFileTest : public testing::TestWithParam<OwnerCase> {};

// The driver's account owns the file; the monitor's account may write it through the group.
// Whatever the folder allows, a write keeps owner, group and mode, so the owner keeps access.
TEST_P(ForeignFileTest, AWriteKeepsOwnerGroupAndMode) {
    if (!CanSwitchUsers()) GTEST_SKIP() << "needs root";
    const OwnerCase& c = GetParam();
    TempDir dir;
    const std::string folder = dir / "VELM";
    const std::string file = folder + "/KMX4410RS_SMD.DAT";
    WriteFile(file, "[DRVSPA]\r\nzPort=USB001\r\n");
    ASSERT_EQ(::chown(file.c_str(), kDriverUser, kSharedGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, kSharedGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    ::chmod(dir.path().c_str(), 0755);

    const auto write = [&] {
        const ProfileStore store;
        return store.WriteString(file, "DRVMSG", "msgCode", "10001") &&
               store.WriteString(file, "DRVMSG", "STMreaddata", "1");
    };
    if (c.writerIsRoot) {
        ASSERT_TRUE(write());
    } else {
        ASSERT_TRUE(AsUser(kMonitorUser, kMonitorGroup, {kSharedGroup}, write));
    }

    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kDriverUser);
    EXPECT_EQ(st.st_gid, kSharedGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(ReadFile(file),
              "[DRVSPA]\r\nzPort=USB001\r\n[DRVMSG]\r\nmsgCode=10001\r\nSTMreaddata=1\r\n");
    EXPECT_TRUE(AsUser(kDriverUser, kSharedGroup, {}, [&] {
        const int fd = ::open(file.c_str(), O_RDWR);
        if (fd < 0) return false;
        ::close(fd);
        return ProfileStore().WriteString(file, "DRVSPA", "Printing", "1");
    }));
    EXPECT_EQ(::access((folder + "/.KMX4410RS_SMD.DAT.kmx-tmp").c_str(), F_OK), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFileTest,
    testing::Values(OwnerCase{"RootWriter", true, 0775, kDriverUser},
                    OwnerCase{"GroupMemberInOpenFolder", false, 0777, kDriverUser},
                    OwnerCase{"GroupMemberInStickyFolder", false, 01777, kDriverUser},
                    OwnerCase{"GroupMemberInFolderItMayNotWrite", false, 0755, kDriverUser}),
    [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// A FIFO or a device where an exchange file belongs reads as missing at once and is never
// written; nothing waits for a writer that does not come.
TEST(SpecialFiles, ReadAsMissingAndRefuseWrites) {
    TempDir dir;
    const std::string fifo = dir / "KMX4410RS_RES.DAT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    for (const std::string& path : {fifo, std::string("/dev/null"), dir.path()}) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(5);  // a hang ends the child with SIGALRM
            const ProfileStore store;
            const bool ok = store.ReadString(path, "FW_MSG", "V_READY", "d", 256) == "d" &&
                            store.ReadInt(path, "DRVMSG", "msgSending", 7) == 7 &&
                            !store.WriteString(path, "DRVMSG", "msgWorking", "1");
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path;
    }
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
