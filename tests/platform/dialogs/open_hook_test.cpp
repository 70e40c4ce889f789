#include <win/open_hook.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using qor::ui::Opened;
using qor::ui::OpenedKind;

TEST(OpenHook, RunsUntilRemovedAndMayReplaceItselfWhileRunning) {
  std::vector<OpenedKind> seen;
  qor::ui::SetOpenedHook([&](const Opened& what) {
    seen.push_back(what.kind);
    // Replacing the hook from inside it must neither deadlock nor cut the running call short.
    qor::ui::SetOpenedHook([&](const Opened& next) { seen.push_back(next.kind); });
  });
  qor::ui::NotifyOpened({OpenedKind::Dialog, nullptr, nullptr, nullptr});
  qor::ui::NotifyOpened({OpenedKind::PopupMenu, nullptr, nullptr, nullptr});
  qor::ui::SetOpenedHook({});
  qor::ui::NotifyOpened({OpenedKind::MessageBox, nullptr, nullptr, nullptr});
  EXPECT_EQ(seen, (std::vector<OpenedKind>{OpenedKind::Dialog, OpenedKind::PopupMenu}));
}

}  // namespace
