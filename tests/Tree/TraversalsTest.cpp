/*
 * Checks the octree's visitor walks against a brute-force test of every node. A Recorder notes
 * each node it is handed and answers whether to go on below it. Traversal draws random queries,
 * starts, widths and depths, and works out with reaches which nodes should be visited. Coordinates
 * count half cells of the depth-4 grid, so centres are whole numbers and the cube spans 0 to 32.
 * Lists are compared in pre-order where a walk keeps that order, and sorted otherwise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "Tree/SharedDescent.h"
#include "support/Trees.h"

namespace {

using Nodes = std::vector<TreeNode*>;
using Predicate = std::function<bool(TreeNode*)>;

constexpr int D = 4;

struct Recorder {
  Predicate answer = [](TreeNode*) { return true; };
  Nodes visited{};

  bool Function(TreeNode* node, const TreeNode* /*query*/ = nullptr) {
    visited.push_back(node);
    return answer(node);
  }
};

/// The centre on the fine grid.
std::array<int, 3> centerOf(const TreeNode* n) {
  // A node at position 1 of depth 2 has its centre at 3 << 2 = 12, which is 0.375 of 32.
  const auto on = [n](int axis) { return (2 * n->position(axis) + 1) << (D - n->depth); };
  return {on(0), on(1), on(2)};
}

bool reaches(const TreeNode* n, int width, const std::array<int, 3>& point, int radius) {
  const auto on = [&](int a) {
    // The width counts half cells of the node: 1 is the cell itself and 3 reaches one cell further
    // on each side. The comparison is strict, so supports that merely touch do not overlap.
    return std::abs(centerOf(n)[a] - point[a]) < (width << (D - n->depth)) + radius;
  };
  return on(0) && on(1) && on(2);
}

Nodes where(Nodes nodes, const Predicate& keep) {
  std::erase_if(nodes, std::not_fn(keep));
  return nodes;
}

Nodes unordered(Nodes nodes) {
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

struct Traversal : testing::Test {
  std::mt19937 random{5};
  TreeNode root;
  Nodes nodes;
  // forManyQueries sets this and the fields below anew for each round, and the checks read them
  // from the fixture.
  TreeNode* query = nullptr;
  TreeNode* start = nullptr;
  int width1 = 0, width2 = 0, depth = 0;
  bool withStart = false;

  Traversal() {
    growRandomTree(root, D, random);
    nodes = allNodes(root);
  }

  int pick(std::size_t count) { return static_cast<int>(random() % count); }

  /// Calls check(overlapping) for many queries, with the brute-force answer in pre-order.
  void forManyQueries(const std::function<void(const Nodes&)>& check) {
    for (int i = 0; i < 300 && !HasFailure(); ++i) {
      query = nodes[pick(nodes.size())];
      // Odd rounds start at a child of the root, so the query may lie outside the subtree that is
      // walked.
      start = i % 2 == 0 ? &root : &root.children[pick(8)];
      width1 = 1 + pick(6);
      width2 = 1 + pick(6);
      // Ranges from -1 to 4; at -1 the walks limited by depth must visit nothing.
      depth = pick(D + 2) - 1;
      withStart = pick(2) == 0;
      check(where(allNodes(*start), [this](TreeNode* n) {
        // The query is treated as a point at its centre, with half the width of its support as the
        // radius.
        return (withStart || n != start) &&
               reaches(n, width2, centerOf(query), width1 << (D - query->depth));
      }));
    }
  }
};

TEST_F(Traversal, VisitsExactlyTheNodesWhoseSupportsHoldAPoint) {
  for (int i = 0; i < 500; ++i) {
    // 0 and 32 are included, so points on the border of the cube occur too.
    const std::array point = {pick(33), pick(33), pick(33)};
    const int width = 1 + pick(6);
    Recorder recorder;
    TreeNode::ProcessPointAdjacentNodes(D, point.data(), &root, width, &recorder, true);
    ASSERT_EQ(recorder.visited,
              where(nodes, [&](TreeNode* n) { return reaches(n, width, point, 0); }));
  }
}

TEST_F(Traversal, VisitsExactlyTheNodesWhoseSupportsOverlap) {
  forManyQueries([this](const Nodes& overlapping) {
    Recorder all, fixed, upTo;
    TreeNode::ProcessNodeAdjacentNodes(D, query, width1, start, width2, &all, withStart);
    TreeNode::ProcessFixedDepthNodeAdjacentNodes(D, query, width1, start, width2, depth, &fixed,
                                                 withStart);
    TreeNode::ProcessMaxDepthNodeAdjacentNodes(D, query, width1, start, width2, depth, &upTo,
                                               withStart);
    EXPECT_EQ(all.visited, overlapping);
    EXPECT_EQ(fixed.visited, where(overlapping, [this](TreeNode* n) { return n->depth == depth; }));
    // Only the set of nodes is compared here, because this walk need not follow pre-order.
    EXPECT_EQ(unordered(upTo.visited),
              unordered(where(overlapping, [this](TreeNode* n) { return n->depth <= depth; })));
  });
}

TEST_F(Traversal, StopsBelowARefusalButNotBelowTheStart) {
  forManyQueries([this](const Nodes& overlapping) {
    // Refuses the start itself and nodes whose first offset is a multiple of three. The refusal at
    // the start must have no effect.
    Recorder recorder{[this](TreeNode* n) { return n != start && n->offsets[0] % 3 != 0; }};
    TreeNode::ProcessTerminatingNodeAdjacentNodes(D, query, width1, start, width2, &recorder,
                                                  withStart);
    // A node is reached if it is the start or its child, or if its parent was reached and agreed.
    // The recursion ends because the overlapping nodes all lie below the start. It is captured by
    // reference so that it can call itself.
    const Predicate isReached = [&](TreeNode* n) {
      return n == start || n->parent == start ||
             (recorder.answer(n->parent) && isReached(n->parent));
    };
    EXPECT_EQ(recorder.visited, where(overlapping, isReached));
  });
}

TEST_F(Traversal, SiblingsThatShareADescentMissNoneOfTheirNodes) {
  forManyQueries([this](const Nodes& overlapping) {
    SharedDescent<Recorder> shared;
    // Every member refuses every node, and still none of its nodes may be missed.
    const Predicate never = [](TreeNode*) { return false; };
    if (query->parent) {
      // Flipping all three bits of the child index picks the sibling diagonally opposite, 5 for 2,
      // so the shared query has to span the whole parent.
      shared.members.push_back({&query->parent->children[query->childIndex() ^ 7], {never}});
    }
    // The query is added last, so members.back() below is its recorder whether or not it has a
    // sibling.
    shared.members.push_back({query, {never}});
    TreeNode::ProcessNodeAdjacentNodes(D, shared.query(), shared.queryWidth(width1), start, width2,
                                       &shared, withStart);
    const auto isOwn = [&](TreeNode* n) {
      return std::count(overlapping.begin(), overlapping.end(), n) > 0;
    };
    // A shared walk may hand a member nodes outside its own support, so these are filtered out
    // first. The rest must be complete, in pre-order and without repeats.
    EXPECT_EQ(where(shared.members.back().function.visited, isOwn), overlapping);
  });
}

TEST_F(Traversal, UntestedWalksCoverTheSubtreeOrOneFaceOfIt) {
  Recorder all;
  root.processNodeNodes(nullptr, &all, false);
  // The walk was told to leave out its start, which is the first node in pre-order.
  EXPECT_EQ(unordered(all.visited), unordered({nodes.begin() + 1, nodes.end()}));
  // The children are visited before the walk goes deeper, so the last child is the eighth visit.
  EXPECT_EQ(all.visited[7], &root.children[7]);
  for (int face = 0; face < Cube::FACES; ++face) {
    Recorder onFace;
    root.processNodeFaces(nullptr, &onFace, face, true);
    const auto touches = [face](TreeNode* n) {
      // Even faces need position 0 and odd ones the last position, which is 7 at depth 3. The root
      // touches all faces.
      return n->position(face / 2) == face % 2 * ((1 << n->depth) - 1);
    };
    EXPECT_EQ(unordered(onFace.visited), unordered(where(nodes, touches)));
  }
}

}  // namespace
