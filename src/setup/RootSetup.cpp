/*
 * Brings a root to the state the monitors and the recorder need, keeping whatever already exists.
 * Run makes the folders first and stops if one fails. It then creates each exchange file, message
 * file and win.ini only where absent, writes the port keys the options ask for, makes the print
 * log and, last, the autostart entry. Each step records into m_changed and m_failed and prints
 * what it made or kept, while Fail sends the reason to the error stream. The files exist before
 * the port keys are written so the keys land in them, and a key that is already set is replaced
 * only when --force names it.
 */
#include "setup/RootSetup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/Diagnostics.h"
#include "printlog/Database.h"
#include "printlog/DatabaseError.h"
#include "printlog/Schema.h"
#include "setup/AutostartEntry.h"
#include "setup/Messages.h"
#include "setup/NewFile.h"
#include "setup/PrintLogTable.h"

namespace setup {
namespace {

using transport::Build;

constexpr const char* kMissing = "\x01missing";

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The files the driver's side reads, as the profile calls write them: CR LF lines.
std::string IniText(std::initializer_list<const char*> lines) {
    std::string text;
    // For example {"[DRVMSG]", "msgSending=0"} gives "[DRVMSG]\r\nmsgSending=0\r\n".
    for (const char* line : lines) text.append(line).append("\r\n");
    return text;
}

// The shipped texts in the code page and line ends of the driver's message files.
std::string MessageFileText() {
    std::string text;
    // The text is converted first and its line ends are mended byte by byte afterwards: each CR is
    // dropped and a CR goes before each LF, so both 'a\r\nb' and 'a\nb' end up as 'a\r\nb'.
    for (const char c : platform::Utf8ToCp936(MessagesUtf8())) {
        if (c == '\r') continue;
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

}  // namespace

RootSetup::RootSetup(const RootLayout& layout, const SetupOptions& options,
                     std::string programFolder, std::ostream& out, std::ostream& err)
    : m_layout(layout),
      m_options(options),
      m_programFolder(std::move(programFolder)),
      m_out(out),
      m_err(err) {}

int RootSetup::Run() {
    m_out << "root " << m_layout.Root() << "\n";
    if (!MakeFolders()) return 1;
    MakeFile(m_layout.SmdFile(Build::Usb),
             IniText({"[DRVSPA]", "Printing=0", "[DRVMSG]", "msgSending=0"}),
             "the USB monitor's exchange file");
    MakeFile(m_layout.SmdFile(Build::Network),
             IniText({"[DRVSPA]", "Printing=0", "[DRVMSG]", "msgSending=0"}),
             "the network monitor's exchange file");
    MakeFile(m_layout.PrinterListFile(), IniText({"[DRVMSG]", "msgSending=0"}),
             "the USB printer list");
    // Converted once and used for both monitors' files.
    const std::string messages = MessageFileText();
    MakeFile(m_layout.MessageFile(Build::Usb), messages, "the USB monitor's window texts");
    MakeFile(m_layout.MessageFile(Build::Network), messages, "the network monitor's window texts");
    MakeWinIni();
    if (m_options.network) {
        WritePortKey(m_layout.SmdFile(Build::Network), "DRVSPA", "zPort",
                     "IP_" + *m_options.network);
        WritePortKey(m_layout.WinIni(), "DRVSTM_KMX4410RS", "PrintPortInUse", *m_options.network);
    }
    if (m_options.usb) WritePortKey(m_layout.SmdFile(Build::Usb), "DRVSPA", "zPort", "USB001");
    MakeDatabase();
    // Only with a printer chosen; parsing keeps --usb and --network apart, so the build follows
    // whichever was given.
    if (m_options.autostart && (m_options.network || m_options.usb)) {
        MakeAutostart(m_options.usb ? Build::Usb : Build::Network);
    }
    // The summary line appears only when nothing was made and nothing failed.
    if (!m_changed && !m_failed) m_out << "nothing to do: everything was in place\n";
    return m_failed ? 1 : 0;
}

bool RootSetup::MakeFolders() {
    for (const std::string& folder : m_layout.Folders()) {
        // Folders already there are skipped without a line, so a second run prints nothing for
        // them.
        if (IsDirectory(folder)) continue;
        std::string error;
        if (!setup::MakeFolders(folder, error)) {
            Fail(error);
            return false;
        }
        m_changed = true;
        m_out << "made folder " << m_layout.Show(folder) << "\n";
    }
    return true;
}

void RootSetup::MakeFile(const std::string& path, const std::string& content, const char* what) {
    std::string error;
    // Every file is asked for 0644 before the umask; Exists leaves the present file untouched.
    switch (WriteNewFile(path, content, 0644, error)) {
        case NewFileOutcome::Made:
            m_changed = true;
            m_out << "made " << m_layout.Show(path) << " (" << what << ")\n";
            break;
        case NewFileOutcome::Exists:
            m_out << "kept " << m_layout.Show(path) << "\n";
            break;
        case NewFileOutcome::Failed:
            Fail("cannot make " + path + ": " + error);
            break;
    }
}

// A win.ini of its own for a root without one; a win.ini that exists (Wine's, or one the
// driver wrote) is left as it is: the monitors add their section at their first run.
void RootSetup::MakeWinIni() {
    MakeFile(m_layout.WinIni(), IniText({"[DRVSTM]", "StmInUse=0", "PgmCode=0", "Connect=0"}),
             "the run-state flags");
}

void RootSetup::WritePortKey(const std::string& file, const char* section, const char* key,
                             const std::string& value) {
    const std::string where = " in " + m_layout.Show(file) + " [" + section + "]";
    // kUnlimited reads the whole old value, so the comparison with value is exact, and kMissing as
    // the default marks an absent key.
    const std::string old =
        m_profiles.ReadString(file, section, key, kMissing, platform::ProfileStore::kUnlimited);
    if (old == value) {
        m_out << "kept " << key << "=" << old << where << "\n";
    } else if (old != kMissing && !m_options.force.contains(key)) {
        m_out << "kept " << key << "=" << old << where << " (--force " << key << " replaces it)\n";
    } else if (!m_profiles.WriteString(file, section, key, value)) {
        Fail(std::string("cannot write ") + key + where);
    } else {
        m_changed = true;
        m_out << "wrote " << key << "=" << value << where << "\n";
    }
}

void RootSetup::MakeDatabase() {
    const std::string path = m_layout.Database();
    try {
        // A new database is built under a temporary name and moved in only when complete, so the
        // real name only appears with the table already in it.
        if (!Exists(path)) {
            std::string temporary = path + ".new-XXXXXX";
            const int fd = ::mkstemp(temporary.data());  // owner only, as the old password was
            if (fd < 0) {
                Fail("cannot make " + path + ": " + platform::ErrorText(errno));
                return;
            }
            ::close(fd);
            // SQLite reopens the empty file from mkstemp by its name. Any failure removes the file
            // and rethrows, to the handler below for DatabaseError or to the caller otherwise.
            try {
                printlog::Database db(std::chrono::seconds(5));
                db.Open(temporary);
                db.Execute(std::string(printlog::SchemaSql()).c_str());
                db.Close();
            } catch (...) {
                ::unlink(temporary.c_str());
                throw;
            }
            std::string error;
            // Exists falls through to the check below, which adds the table to the other file if
            // it lacks one.
            switch (PlaceNewFile(temporary, path, error)) {
                case NewFileOutcome::Made:
                    m_changed = true;
                    m_out << "made " << m_layout.Show(path) << " (the print log, table "
                          << printlog::kTable << ")\n";
                    return;
                case NewFileOutcome::Exists:
                    break;  // someone made it meanwhile: look at theirs
                case NewFileOutcome::Failed:
                    Fail("cannot make " + path + ": " + error);
                    return;
            }
        }
        // Reached for a database that existed or was made meanwhile; only a missing table is
        // added, and the other contents stay.
        printlog::Database db(std::chrono::seconds(5));
        db.Open(path);
        if (HasPrintLogTable(db)) {
            m_out << "kept " << m_layout.Show(path) << "\n";
            return;
        }
        db.Execute(std::string(printlog::SchemaSql()).c_str());
        m_changed = true;
        m_out << "made table " << printlog::kTable << " in " << m_layout.Show(path) << "\n";
    } catch (const printlog::DatabaseError& error) {
        Fail("the print log " + path + ": " + error.what());
    }
}

void RootSetup::MakeAutostart(Build build) {
    const std::string file = AutostartFile();
    if (file.empty()) {
        Fail("no autostart folder: set HOME or XDG_CONFIG_HOME");
        return;
    }
    const std::string monitor =
        m_programFolder + (build == Build::Usb ? "/KMX4410RS_PSM" : "/KMX4410RS_PSM_NET");
    // The monitor finds the default root by itself; any other root goes with it.
    const char* chosen = std::getenv("KMX4410RS_ROOT");
    // Empty unless KMX4410RS_ROOT is set to something, so the entry carries a root only when one
    // was chosen.
    const std::string root = chosen && *chosen ? m_layout.Root() : std::string();
    std::string error;
    // The autostart file's folder and its parents are made before the file itself.
    if (!setup::MakeFolders(file.substr(0, file.rfind('/')), error)) {
        Fail(error);
        return;
    }
    switch (WriteNewFile(file, AutostartEntry(build, monitor, root), 0644, error)) {
        case NewFileOutcome::Made:
            m_changed = true;
            m_out << "made " << file << " (starts " << monitor << " STM when you log in)\n";
            break;
        case NewFileOutcome::Exists:
            m_out << "kept " << file << "\n";
            break;
        case NewFileOutcome::Failed:
            Fail("cannot make " + file + ": " + error);
            break;
    }
}

void RootSetup::Fail(const std::string& reason) {
    m_failed = true;
    m_err << "kmx4410rs-setup: " << reason << "\n";
}

}  // namespace setup
