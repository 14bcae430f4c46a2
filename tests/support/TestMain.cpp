/*
 * Gives the test process its own temporary data folder, then runs every gtest test.
 */
#include "IsolatedDataHome.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    IsolateDataHome();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
