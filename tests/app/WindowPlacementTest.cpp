#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

TEST(WindowPlacement, TheWindowIsPulledOntoTheWorkAreaOfItsDisplay)
{
    const QRect work(0, 25, 1280, 975); // a menu bar at the top
    const struct {
        QRect window;
        QRect placed;
    } cases[] = {
        {{100, 100, 554, 480}, {100, 100, 554, 480}},       // inside: untouched
        {{3000, 2000, 554, 480}, {726, 520, 554, 480}},     // off to the lower right (a removed display)
        {{-900, -700, 554, 480}, {0, 25, 554, 480}},        // off to the upper left
        {{100, 100, 554, 1400}, {100, 25, 554, 975}},       // taller than the work area
        {{1000, 900, 554, 480}, {726, 520, 554, 480}},      // partly over the right and bottom edges
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitIntoWorkArea(c.window, work), c.placed) << c.window.x() << ',' << c.window.y();

    // A second display to the right keeps its own offsets.
    EXPECT_EQ(FitIntoWorkArea({2500, 300, 554, 480}, QRect(1280, 0, 1920, 1080)), QRect(2500, 300, 554, 480));
    EXPECT_EQ(FitIntoWorkArea({1000, 300, 554, 480}, QRect(1280, 0, 1920, 1080)), QRect(1280, 300, 554, 480));
}

// The saved values come from a file anyone may edit: values near the integer limits must still
// give a window on the work area, with no arithmetic overflowing on the way.
TEST(WindowPlacement, SavedValuesNearTheIntegerLimitsStillPlaceTheWindowOnTheWorkArea)
{
    const QRect work(0, 25, 1280, 975);
    const QRect current(363, 260, 554, 480);
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    const struct {
        std::optional<int> top, left, height;
    } cases[] = {
        {2147483000, 0, 100000}, {Max, Max, Max}, {Min, Min, Min}, {Max - 479, Min + 1, 480},
        {std::nullopt, Max, std::nullopt}, {-5, 10, -100},
    };
    for (const auto& c : cases) {
        const QRect placed = FitIntoWorkArea(SavedWindowRect({c.top, c.left, c.height}, current, 480), work);
        EXPECT_TRUE(work.contains(placed)) << c.top.value_or(0) << ',' << c.left.value_or(0) << ',' << c.height.value_or(0)
                                           << " -> " << placed.x() << ',' << placed.y() << ' ' << placed.width() << 'x'
                                           << placed.height();
        EXPECT_EQ(placed.width(), 554);
        EXPECT_GE(placed.height(), 480);
    }
    // Values a desktop can hold are taken as they are; a missing one keeps the current value.
    EXPECT_EQ(SavedWindowRect({100, std::nullopt, 600}, current, 480), QRect(363, 100, 554, 600));
    EXPECT_EQ(SavedWindowRect({-3000, 5000, 100}, current, 480), QRect(5000, -3000, 554, 480));
}
