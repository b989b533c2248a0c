/*
 * Checks the short list of recently used shows: putting a path at its front, storing the list as
 * text and reading it back, and writing the menu text of an entry.
 */
#include "studio/recent_shows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diascope {
namespace {

using Paths = std::vector<std::string>;

TEST(RecentShows, TheLastUsedComesFirstOnceAndTheOldestGo) {
  Paths recent;
  for (const char* path : {"C:\\a.toml", "C:\\b.toml", "C:\\c.toml", "C:\\d.toml", "C:\\e.toml"}) {
    PutFirst(recent, path);
  }
  // Another spelling of one already listed moves it up, written as now used.
  PutFirst(recent, "c:/Shows/../C.TOML");
  EXPECT_EQ(recent, (Paths{"c:/Shows/../C.TOML", "C:\\e.toml", "C:\\d.toml", "C:\\b.toml", "C:\\a.toml"}));
  PutFirst(recent, "C:\\f.toml");
  // The list holds five, so f.toml, the sixth, pushes a.toml off the end.
  EXPECT_EQ(recent, (Paths{"C:\\f.toml", "c:/Shows/../C.TOML", "C:\\e.toml", "C:\\d.toml", "C:\\b.toml"}));
}

TEST(RecentShows, StoredListsReadBackWholeAndDamagedOnesAreMended) {
  const Paths five = {"C:\\Shows\\Été.toml", "D:\\b.toml", "\\\\server\\share\\c.toml", "C:\\d.toml", "C:\\e.toml"};
  EXPECT_EQ(ParseRecentShows(StoreRecentShows(five)), five);
  EXPECT_EQ(ParseRecentShows(""), Paths{});
  // Written by hand or cut short: empty lines, repeats, a sixth.
  EXPECT_EQ(ParseRecentShows("\nC:\\a.toml\n\nc:\\A.toml\nC:\\b\nC:\\c\nC:\\d\nC:\\e\nC:\\f"),
            (Paths{"C:\\a.toml", "C:\\b", "C:\\c", "C:\\d", "C:\\e"}));
}

TEST(RecentShows, AnEntryKeysOnItsDigitAndShowsAnAmpersandAsOne) {
  // Rows count from 0 and their digits from 1. In Windows menus a single & marks the access key,
  // so one in a path is doubled to be shown.
  EXPECT_EQ(RecentEntry(0, "C:\\Shows\\Sea & Sky.toml"), "&1 C:\\Shows\\Sea && Sky.toml");
  EXPECT_EQ(RecentEntry(4, "C:\\e.toml"), "&5 C:\\e.toml");
}

}  // namespace
}  // namespace diascope
