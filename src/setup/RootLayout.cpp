/*
 * Derives every path of a root from the root alone. Each call builds a Folders in look mode and
 * asks ExchangeFiles or the print log for the name, so nothing is created here.
 */
#include "setup/RootLayout.h"

#include "context/ExchangeFiles.h"
#include "platform/Folders.h"
#include "printlog/Paths.h"

namespace setup {
namespace {

std::string FolderOf(const std::string& path) {
    // With no slash, rfind gives npos and the whole path comes back.
    return path.substr(0, path.rfind('/'));
}

}  // namespace

RootLayout::RootLayout(std::string root) : m_root(std::move(root)) {
    while (m_root.size() > 1 && m_root.back() == '/') m_root.pop_back();
    m_folders = {m_root, FolderOf(SmdFile(transport::Build::Network)), FolderOf(Database()),
                 FolderOf(MessageFile(transport::Build::Network))};
}

std::string RootLayout::SmdFile(transport::Build build) const {
    const platform::Folders folders(m_root, platform::Folders::Creation::Look);
    return context::ExchangeFiles::Make(folders, build).smdFile;
}

std::string RootLayout::MessageFile(transport::Build build) const {
    const platform::Folders folders(m_root, platform::Folders::Creation::Look);
    return context::ExchangeFiles::Make(folders, build).messageFile;
}

std::string RootLayout::PrinterListFile() const {
    const platform::Folders folders(m_root, platform::Folders::Creation::Look);
    return context::ExchangeFiles::Make(folders, transport::Build::Usb).printerListFile;
}

std::string RootLayout::WinIni() const {
    return platform::Folders(m_root, platform::Folders::Creation::Look).WinIni();
}

std::string RootLayout::Database() const {
    return printlog::DatabaseFile(platform::Folders(m_root, platform::Folders::Creation::Look));
}

std::string RootLayout::Show(const std::string& path) const {
    // The size test keeps 'root/' itself absolute; with root '/r', '/r/a/b' is shown as 'a/b', and
    // a path outside the root is shown unchanged.
    if (path.size() > m_root.size() + 1 && path.starts_with(m_root + "/")) {
        return path.substr(m_root.size() + 1);
    }
    return path;
}

}  // namespace setup
