// The progress line of long commands: written in place and cleared when
// shown, nothing at all when not shown or for a small input.
#include "system/progress.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

using labeltool::CProgress;

std::string shownFor(bool bShown, std::size_t nTotal) {
    std::ostringstream err;
    {
        CProgress progress(err, bShown, "import");
        for (std::size_t i = 1; i <= nTotal; ++i) progress.step("fr.xml", i, nTotal);
    }
    return err.str();
}

TEST(Progress, RewritesOneLineInPlaceAndClearsIt) {
    const std::string shown = shownFor(true, CProgress::kShownFrom);
    EXPECT_NE(shown.find("\rlabeltool: import: fr.xml: 10,000 of 100,000 labels"), std::string::npos);
    EXPECT_NE(shown.find("\rlabeltool: import: fr.xml: 100,000 of 100,000 labels"), std::string::npos);
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    // Ends blanked out, the cursor back at the start of the line.
    const std::string last = "labeltool: import: fr.xml: 100,000 of 100,000 labels";
    EXPECT_EQ(shown.substr(shown.size() - last.size() - 2), "\r" + std::string(last.size(), ' ') + "\r");
}

TEST(Progress, ShowsNothingWhenNotATerminalOrForASmallInput) {
    EXPECT_EQ(shownFor(false, CProgress::kShownFrom * 2), "");
    EXPECT_EQ(shownFor(true, CProgress::kShownFrom - 1), "");
}

TEST(Progress, OnlyTheProcessStandardErrorCanBeShown) {
    std::ostringstream err;
    EXPECT_FALSE(labeltool::progressShown(err));
    EXPECT_FALSE(labeltool::progressShown(std::cout));
}

TEST(Progress, GroupsCountsInThousands) {
    EXPECT_EQ(labeltool::groupedCount(0), "0");
    EXPECT_EQ(labeltool::groupedCount(999), "999");
    EXPECT_EQ(labeltool::groupedCount(1000), "1,000");
    EXPECT_EQ(labeltool::groupedCount(1234567), "1,234,567");
}

}  // namespace
