// The walk order on small tables: which modules run together, and that every cable and
// every shared state keeps the plain walk's values.
#include "engine/walk_order.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace ww {
namespace {

constexpr std::int32_t kEcf = kTypeEcf, kVca = kTypeVca, kRnd = kTypeRnd;

struct Table {
    std::vector<WalkNode> nodes;
    // A module at the next slot; inputs read the given slots.
    Table& add(std::int32_t kind, bool lanes, std::vector<int> sources = {}, int group = -1) {
        WalkNode n;
        n.slot = static_cast<std::uint8_t>(nodes.size() + 1);
        n.kind = kind;
        n.lanes = lanes;
        n.sharedGroup = group;
        for (std::size_t k = 0; k < sources.size(); ++k) n.sources[k] = static_cast<std::uint8_t>(sources[k]);
        nodes.push_back(n);
        return *this;
    }
    // The units in run order, each as its slots.
    std::vector<std::vector<int>> run(int minBatch = 4) const {
        WalkOrder order;
        orderWalk(nodes, minBatch, order);
        std::vector<std::vector<int>> units;
        for (int i = 0; i < order.numUnits; ++i) {
            const WalkUnit& u = order.units[order.order[static_cast<std::size_t>(i)]];
            std::vector<int>& slots = units.emplace_back();
            for (int j = u.first; j < u.first + u.count; ++j)
                slots.push_back(order.slots[static_cast<std::size_t>(j)]);
            EXPECT_EQ(u.batch, u.count > 1);
        }
        return units;
    }
};

using Units = std::vector<std::vector<int>>;

TEST(WalkOrder, ABatchRunsWhereItsFirstModuleStandsAmongTheOthers) {
    // VCA at 1, four ECFs at 2..5, a VCA at 6 reading ECF 3: gathered as the batch first,
    // run in slot order.
    Table t;
    t.add(kVca, false).add(kEcf, true).add(kEcf, true).add(kEcf, true).add(kEcf, true).add(kVca, false, {3});
    EXPECT_EQ(t.run(), (Units{{1}, {2, 3, 4, 5}, {6}}));
}

TEST(WalkOrder, ACableWithinAKindKeepsItsReaderOutOfTheBatch) {
    // ECF 4 hears ECF 2 in the same frame; ECF 1 hears ECF 5's last frame.
    Table t;
    t.add(kEcf, true, {5}).add(kEcf, true).add(kEcf, true).add(kEcf, true, {2}).add(kEcf, true);
    EXPECT_EQ(t.run(3), (Units{{1, 2, 3}, {4}, {5}}));
    // Below the smallest batch, one by one.
    EXPECT_EQ(t.run(4), (Units{{1}, {2}, {3}, {4}, {5}}));
}

TEST(WalkOrder, RandomTablesKeepEveryCableAndSharedState) {
    std::mt19937 random(22);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Table t;
        const int size = 1 + static_cast<int>(random() % 60);
        for (int s = 1; s <= size; ++s) {
            const int pick = static_cast<int>(random() % 3);
            std::vector<int> sources;
            for (int k = 0; k < 3; ++k) {
                const int w = static_cast<int>(random() % static_cast<unsigned>(size + 1));
                sources.push_back(random() % 4 == 0 && w != s ? w : 0);
            }
            if (pick == 0) t.add(kEcf, true, sources);
            if (pick == 1) t.add(kVca, false, sources);
            if (pick == 2) t.add(kRnd, false, sources, 0);
        }
        const Units units = t.run();
        std::map<int, int> position;  // slot -> unit
        for (std::size_t u = 0; u < units.size(); ++u)
            for (const int s : units[u]) EXPECT_TRUE(position.emplace(s, static_cast<int>(u)).second) << s;
        ASSERT_EQ(position.size(), t.nodes.size());
        int lastShared = -1;
        for (const WalkNode& n : t.nodes) {
            const int r = n.slot;
            for (const std::uint8_t w : n.sources) {
                if (w == 0) continue;
                // A lower source runs first (this frame's value), a higher one after.
                if (w < r) {
                    EXPECT_LT(position[w], position[r]) << w << " -> " << r;
                } else {
                    EXPECT_LT(position[r], position[w]) << w << " -> " << r;
                }
            }
            if (n.sharedGroup == 0) {
                EXPECT_GT(position[r], lastShared) << r;
                lastShared = position[r];
            }
        }
        for (const auto& unit : units) {
            if (unit.size() == 1) continue;
            EXPECT_GE(unit.size(), 4u);
            for (const int s : unit) EXPECT_EQ(t.nodes[static_cast<std::size_t>(s - 1)].kind, kEcf);
        }
    }
}

}  // namespace
}  // namespace ww
