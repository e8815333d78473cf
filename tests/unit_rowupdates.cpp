// The row updates of the elimination: a block of steps applied in register
// tiles gives, bit for bit, what the steps give one at a time, row by row,
// on blocks that leave partial tiles of rows and columns; and a result that
// overflows on the way is reported, though a later step turns it into a NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "multi/rowupdates.h"

namespace {

struct Block {
    int rows, width, steps;
    size_t stride;  // of the table and of the pivot rows
    std::vector<double> table, pivots, multipliers;

    Block(int r, int w, int s, std::mt19937& random)
        : rows(r), width(w), steps(s), stride(size_t(w) + 3), table(size_t(r) * stride),
          pivots(size_t(s) * stride), multipliers(size_t(r) * size_t(s)) {
        std::uniform_real_distribution<double> value(-4, 4);
        for (double& x : table) x = value(random);
        for (double& x : pivots) x = value(random);
        for (double& x : multipliers) x = value(random);
    }

    StepBlock Steps() const { return {pivots.data(), stride, multipliers.data(), size_t(steps), steps}; }

    bool InTiles() { return SubtractMultiples(table.data(), stride, rows, width, Steps()); }

    // The yardstick: each step over each row in turn.
    bool OneAtATime() {
        bool finite = true;
        for (int i = 0; i < rows; ++i)
            for (int s = 0; s < steps; ++s)
                finite = SubtractMultiple(&table[size_t(i) * stride], &pivots[size_t(s) * stride],
                                          multipliers[size_t(i) * size_t(steps) + size_t(s)], width) <=
                             kLargestFinite &&
                         finite;
        return finite;
    }
};

TEST(SubtractMultiples, TilesGiveTheStepsBitForBit) {
    // rows and widths on both sides of the tile sizes, steps up to a whole block
    const struct {
        int rows, width, steps;
    } shapes[] = {{1, 1, 1}, {3, 7, 2}, {4, 16, 32}, {5, 17, 31}, {9, 40, 5}, {13, 100, 32}, {2, 250, 1}, {7, 33, 0}};
    std::mt19937 random(29);
    for (const auto& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.width << ", " << shape.steps << " steps");
        Block tiles(shape.rows, shape.width, shape.steps, random);
        Block steps = tiles;
        EXPECT_TRUE(tiles.InTiles());
        EXPECT_TRUE(steps.OneAtATime());
        // the padding past the width stays as it was
        EXPECT_EQ(std::memcmp(tiles.table.data(), steps.table.data(), tiles.table.size() * sizeof(double)), 0);
    }
}

TEST(SubtractMultiples, AnOverflowOnTheWayIsReported) {
    std::mt19937 random(31);
    // in a whole tile and in a column past the last one; the next step
    // subtracts an infinity of the same sign, which makes the result NaN
    for (const int column : {3, 18}) {
        SCOPED_TRACE(column);
        Block block(5, 19, 3, random);
        block.table[size_t(2) * block.stride + size_t(column)] = 1.5e308;
        block.pivots[size_t(column)] = -1.5e308;
        block.multipliers[size_t(2) * 3] = 2;  // step 0: 1.5e308 + 3e308
        block.pivots[block.stride + size_t(column)] = 1e300;
        block.multipliers[size_t(2) * 3 + 1] = 1e10;  // step 1: inf - inf
        EXPECT_FALSE(block.InTiles());
    }
    Block fine(5, 19, 3, random);
    EXPECT_TRUE(fine.InTiles());
}

}  // namespace
