// Many recorders at once on many roots against one server.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Forwarding.h"

namespace {

using namespace printlogtest;

// Eight roots share one server database, each with one job written. Forty recorder processes are
// started before any is waited on, and every row a root saved must reach the server exactly once.
TEST(ForwardCrowd, FortyRecordersOnEightRootsSendEverySavedRowOnce) {
    const std::string db = Server().NewDatabase();
    std::vector<std::unique_ptr<ForwardingRoot>> roots;
    for (int r = 0; r < 8; ++r) {
        roots.push_back(std::make_unique<ForwardingRoot>(Server().Socket(db, "recorder")));
        roots.back()->WriteSmd(Job("root" + std::to_string(r)));
    }
    std::vector<std::unique_ptr<Process>> recorders;
    for (int i = 0; i < 40; ++i) {
        recorders.push_back(
            std::make_unique<Process>(roots[i % 8]->root(), std::vector<std::string>{}));
    }
    for (auto& recorder : recorders) EXPECT_EQ(recorder->Wait(), 0) << recorder->Stderr();

    std::size_t saved = 0;
    std::set<std::string> machines;
    for (const auto& root : roots) {
        const Rows local = root->LoggedRows();
        // The single-instance rule may turn some starts away, never all of a root's.
        EXPECT_GE(local.size(), 1u);
        // Equal ordered lists rule out both lost and doubled rows for this machine.
        EXPECT_EQ(ServerRowsOf(db, *root), local);
        for (const auto& flags : ForwardFlags(*root)) EXPECT_EQ(flags[1], "1");
        saved += local.size();
        machines.insert(MachineOf(*root));
    }
    // Eight distinct identifiers, together with a server total equal to the sum of the local rows,
    // show that no row landed under another machine.
    EXPECT_EQ(machines.size(), 8u);
    EXPECT_EQ(Server().Admin(db).Scalar("SELECT count(*) FROM printdoc_net"),
              std::to_string(saved));
}

}  // namespace
