#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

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
