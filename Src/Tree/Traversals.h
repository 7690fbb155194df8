// Walks over the nodes whose supports overlap a point or another node. OctNode.h has the contracts.
#pragma once

#include <array>
#include <bit>
#include <cstdlib>

#include "Cube.h"
#include "Tree/OctNode.h"

/// How one node lies to the query, in fine-grid units. A point is a query of radius 0.
template <class NodeData, class Real>
struct OctNode<NodeData, Real>::Overlap {
  int dx, dy, dz;  // the node's centre minus the query's
  // The query's half-width. It stays the same all the way down, since only the node side of the
  // pair is subdivided.
  int queryRadius;
  // Half the width of the node's support. child() halves it together with gridWidth, so the
  // support keeps the same number of node widths at each depth.
  int radius;
  int gridWidth;

  /// The query `center` minus the centre of `node`.
  static std::array<int, 3> difference(int D, const int center[3], const OctNode* node) {
    // The grid is one level finer than D, so that the centre of a cell of depth D, which lies half
    // way along it, still falls on a whole number.
    int own[3];
    node->centerIndex(D + 1, own);
    return {center[0] - own[0], center[1] - own[1], center[2] - own[2]};
  }
  // Uses the first node's centre as the query point. The sign is query minus node, the opposite of
  // dx, dy and dz above, which is why the walks below negate it.
  static std::array<int, 3> difference(int D, const OctNode* query, const OctNode* node) {
    int center[3];
    query->centerIndex(D + 1, center);
    return difference(D, center, node);
  }
  // `width` counts in widths of the node itself: 3 for a node 8 units wide gives a support of 24
  // units and a radius of 12.
  static int gridRadius(int D, const OctNode* node, int width) {
    return (width * node->width(D + 1)) >> 1;
  }

  // The comparison is strict, so supports that merely touch do not overlap. With radii 4 and 8,
  // centres 11 apart pass and centres 12 apart do not.
  bool isWithin(int reach) const {
    return std::abs(dx) < reach && std::abs(dy) < reach && std::abs(dz) < reach;
  }
  bool holds() const { return isWithin(queryRadius + radius); }

  // Derives a child's overlap by additions and shifts alone, without asking the child for its
  // centre.
  Overlap child(int k) const {
    // A child's centre lies a quarter of the parent's width from the parent's centre on each axis.
    // gridWidth must be at least 4 here; a width of 2 would give a step of 0.
    const int step = gridWidth >> 2;
    const auto moved = [step](int d, bool up) { return up ? d + step : d - step; };
    return {moved(dx, k & 1), moved(dy, k & 2), moved(dz, k & 4),
            queryRadius,      radius >> 1,      gridWidth >> 1};
  }

  /// Bit k says whether child(k) holds.
  [[gnu::always_inline]] unsigned overlappingChildren() const {
    const int step = gridWidth >> 2;
    const int reach = queryRadius + (radius >> 1);
    // A child's centre is `step` off the node's, so if an axis is off by reach + step or more,
    // neither half can overlap on it and no child is left.
    if (!isWithin(reach + step)) return 0;
    // That settles one side of |d -+ step| < reach for each half; this is the other side.
    const int slack = reach - step;
    // Makes an 8-bit mask of the children that pass on one axis: `lower` has the bits of those in
    // the lower half, its complement those in the upper. With a step of 4 and a reach of 8, slack
    // is 4: d = 5 keeps just the lower half, whose centre is 1 away, while the upper one is 9
    // away; d = 0 keeps both.
    const auto halves = [slack](int d, unsigned lower) {
      return (d > -slack) * lower | (d < slack) * (lower ^ 0xFF);
    };
    // A child overlaps only if it passes on all three axes. Child k is in the lower half of x, y
    // or z where bit 0, 1 or 2 of k is clear, hence the three patterns.
    return halves(dx, 0b01010101) & halves(dy, 0b00110011) & halves(dz, 0b00001111);
  }
};

// Calls visit(child) for each child in `passing`, and walks on below it if that returns true.
template <class NodeData, class Real>
template <class Visit>
void OctNode<NodeData, Real>::visitOverlapping(const Overlap& overlap, unsigned passing,
                                               Visit visit) {
  // passing & (passing - 1) clears the lowest set bit, so the children come in rising k. A nonzero
  // `passing` requires that this node has children.
  for (; passing != 0; passing &= passing - 1) {
    const int k = std::countr_zero(passing);
    OctNode& child = children[k];
    // The visit comes before the look at child.children, so it is called for leaves too, and
    // children that it adds to this node are walked as well.
    if (!visit(&child) || !child.children) continue;
    const Overlap below = overlap.child(k);
    if (const unsigned next = below.overlappingChildren()) {
      child.visitOverlapping(below, next, visit);
    }
  }
}

// ---- Around a point

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessPointAdjacentNodes(int D, const int point[3], OctNode* node,
                                                        int width, Functor* F,
                                                        bool includeStartNode) {
  const auto [dx, dy, dz] = Overlap::difference(D, point, node);
  ProcessPointAdjacentNodes(dx, dy, dz, node, Overlap::gridRadius(D, node, width),
                            node->width(D + 1), F, includeStartNode);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessPointAdjacentNodes(int dx, int dy, int dz, OctNode* node,
                                                        int radius, int gridWidth, Functor* F,
                                                        bool includeStartNode) {
  const Overlap overlap{-dx, -dy, -dz, 0, radius, gridWidth};
  // A node's support covers its children's supports if it is at least one node wide, so a miss
  // here rules out the whole subtree.
  if (!overlap.holds()) return;
  // includeStartNode governs just this call; the overlap test above applies either way.
  if (includeStartNode) F->Function(node);
  if (node->children) __ProcessPointAdjacentNodes(overlap, node, F);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::__ProcessPointAdjacentNodes(const Overlap& overlap, OctNode* node,
                                                          Functor* F) {
  // The visit returns true each time, so every overlapping node gets its call, parents before
  // children, down to the leaves.
  node->visitOverlapping(overlap, overlap.overlappingChildren(), [F](OctNode* visited) {
    F->Function(visited);
    return true;
  });
}

// ---- Around a node

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessNodeAdjacentNodes(int D, OctNode* node1, int width1,
                                                       OctNode* node2, int width2, Functor* F,
                                                       bool includeStartNode) {
  // node1 is the query and stays fixed, while node2 is the root of the walk. So the width of node2
  // alone is passed on as gridWidth.
  const auto [dx, dy, dz] = Overlap::difference(D, node1, node2);
  ProcessNodeAdjacentNodes(dx, dy, dz, node1, Overlap::gridRadius(D, node1, width1), node2,
                           Overlap::gridRadius(D, node2, width2), node2->width(D + 1), F,
                           includeStartNode);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessNodeAdjacentNodes(int dx, int dy, int dz, OctNode* node1,
                                                       int radius1, OctNode* node2, int radius2,
                                                       int gridWidth, Functor* F,
                                                       bool includeStartNode) {
  const Overlap overlap{-dx, -dy, -dz, radius1, radius2, gridWidth};
  if (!overlap.holds()) return;
  if (includeStartNode) F->Function(node2, node1);
  if (node2->children) __ProcessNodeAdjacentNodes(overlap, node1, node2, F);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::__ProcessNodeAdjacentNodes(const Overlap& overlap, OctNode* node1,
                                                         OctNode* node2, Functor* F) {
  node2->visitOverlapping(overlap, overlap.overlappingChildren(), [F, node1](OctNode* visited) {
    F->Function(visited, node1);
    return true;
  });
}

// ---- Around a node, as deep as the functor likes

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessTerminatingNodeAdjacentNodes(int D, OctNode* node1, int width1,
                                                                  OctNode* node2, int width2,
                                                                  Functor* F,
                                                                  bool includeStartNode) {
  const auto [dx, dy, dz] = Overlap::difference(D, node1, node2);
  ProcessTerminatingNodeAdjacentNodes(dx, dy, dz, node1, Overlap::gridRadius(D, node1, width1),
                                      node2, Overlap::gridRadius(D, node2, width2),
                                      node2->width(D + 1), F, includeStartNode);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessTerminatingNodeAdjacentNodes(int dx, int dy, int dz,
                                                                  OctNode* node1, int radius1,
                                                                  OctNode* node2, int radius2,
                                                                  int gridWidth, Functor* F,
                                                                  bool includeStartNode) {
  const Overlap overlap{-dx, -dy, -dz, radius1, radius2, gridWidth};
  if (!overlap.holds()) return;
  // The result for the start node is dropped: its children are walked even if the functor returns
  // false here.
  if (includeStartNode) F->Function(node2, node1);
  if (node2->children) __ProcessTerminatingNodeAdjacentNodes(overlap, node1, node2, F);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::__ProcessTerminatingNodeAdjacentNodes(const Overlap& overlap,
                                                                    OctNode* node1, OctNode* node2,
                                                                    Functor* F) {
  // The functor's result goes straight to visitOverlapping, so false skips everything below that
  // node but not its siblings.
  node2->visitOverlapping(overlap, overlap.overlappingChildren(),
                          [F, node1](OctNode* visited) { return F->Function(visited, node1); });
}

// ---- Around a node, at one depth

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessFixedDepthNodeAdjacentNodes(int D, OctNode* node1, int width1,
                                                                 OctNode* node2, int width2,
                                                                 int depth, Functor* F,
                                                                 bool includeStartNode) {
  const auto [dx, dy, dz] = Overlap::difference(D, node1, node2);
  ProcessFixedDepthNodeAdjacentNodes(dx, dy, dz, node1, Overlap::gridRadius(D, node1, width1),
                                     node2, Overlap::gridRadius(D, node2, width2),
                                     node2->width(D + 1), depth, F, includeStartNode);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessFixedDepthNodeAdjacentNodes(
    int dx, int dy, int dz, OctNode* node1, int radius1, OctNode* node2, int radius2, int gridWidth,
    int depth, Functor* F, bool includeStartNode) {
  const Overlap overlap{-dx, -dy, -dz, radius1, radius2, gridWidth};
  if (!overlap.holds()) return;
  // The functor meets node2 itself only if it is already at the wanted depth; then the next test
  // fails and the walk ends.
  if (node2->depth == depth && includeStartNode) F->Function(node2, node1);
  if (node2->depth < depth && node2->children) {
    __ProcessFixedDepthNodeAdjacentNodes(overlap, node1, node2, depth - 1, F);
  }
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::__ProcessFixedDepthNodeAdjacentNodes(const Overlap& overlap,
                                                                   OctNode* node1, OctNode* node2,
                                                                   int lastParentDepth,
                                                                   Functor* F) {
  node2->visitOverlapping(overlap, overlap.overlappingChildren(),
                          [F, node1, lastParentDepth](OctNode* visited) {
                            // Nodes above the wanted depth are passed through without a call, so a
                            // branch that ends in a leaf before it yields nothing. With
                            // lastParentDepth 4, a node of depth 3 leads on, and one of depth 5
                            // gets the call and ends its branch.
                            if (visited->depth <= lastParentDepth) return true;
                            F->Function(visited, node1);
                            return false;
                          });
}

// ---- Around a node, down to one depth

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessMaxDepthNodeAdjacentNodes(int D, OctNode* node1, int width1,
                                                               OctNode* node2, int width2,
                                                               int depth, Functor* F,
                                                               bool includeStartNode) {
  const auto [dx, dy, dz] = Overlap::difference(D, node1, node2);
  ProcessMaxDepthNodeAdjacentNodes(dx, dy, dz, node1, Overlap::gridRadius(D, node1, width1), node2,
                                   Overlap::gridRadius(D, node2, width2), node2->width(D + 1),
                                   depth, F, includeStartNode);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::ProcessMaxDepthNodeAdjacentNodes(int dx, int dy, int dz,
                                                               OctNode* node1, int radius1,
                                                               OctNode* node2, int radius2,
                                                               int gridWidth, int depth, Functor* F,
                                                               bool includeStartNode) {
  const Overlap overlap{-dx, -dy, -dz, radius1, radius2, gridWidth};
  if (node2->depth > depth || !overlap.holds()) return;
  if (includeStartNode) F->Function(node2, node1);
  if (node2->depth < depth && node2->children) {
    __ProcessMaxDepthNodeAdjacentNodes(overlap, node1, node2, depth - 1, F);
  }
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::__ProcessMaxDepthNodeAdjacentNodes(const Overlap& overlap,
                                                                 OctNode* node1, OctNode* node2,
                                                                 int lastParentDepth, Functor* F) {
  // One mask serves both loops: first the functor meets all overlapping children, then the walk
  // goes below them. visitOverlapping differs, as it finishes a child's subtree before it turns to
  // the next sibling.
  const unsigned overlapping = overlap.overlappingChildren();
  for (unsigned rest = overlapping; rest != 0; rest &= rest - 1) {
    F->Function(&node2->children[std::countr_zero(rest)], node1);
  }
  // The children just met are at the depth limit if this node is at lastParentDepth. For a limit
  // of 5, a node of depth 4 stops here.
  if (node2->depth >= lastParentDepth) return;
  for (unsigned rest = overlapping; rest != 0; rest &= rest - 1) {
    const int k = std::countr_zero(rest);
    if (OctNode* child = &node2->children[k]; child->children) {
      __ProcessMaxDepthNodeAdjacentNodes(overlap.child(k), node1, child, lastParentDepth, F);
    }
  }
}

// ---- Without an overlap test

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::processNodeNodes(OctNode* node, Functor* F, bool includeStartNode) {
  if (includeStartNode) F->Function(this, node);
  if (children) __processNodeNodes(node, F);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::__processNodeNodes(OctNode* node, Functor* F) {
  for (int k = 0; k < Cube::CORNERS; ++k) {
    // A whole subtree is too large for the cache and lies scattered, so ask for it ahead of time.
    children[k].prefetchChildren();
    F->Function(&children[k], node);
  }
  for (int k = 0; k < Cube::CORNERS; ++k) {
    if (children[k].children) children[k].__processNodeNodes(node, F);
  }
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::processNodeFaces(OctNode* node, Functor* F, int face,
                                               bool includeStartNode) {
  if (includeStartNode) F->Function(this, node);
  int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  // Picks the four children that touch the face. A child's own face on that side is part of its
  // parent's, so the same four numbers hold at each depth below; for the low-x side they are 0, 2,
  // 4 and 6.
  Cube::FaceCorners(face, c1, c2, c3, c4);
  if (children) __processNodeFaces(node, F, c1, c2, c3, c4);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::__processNodeFaces(OctNode* node, Functor* F, int c1, int c2, int c3,
                                                 int c4) {
  for (const int k : {c1, c2, c3, c4}) F->Function(&children[k], node);
  for (const int k : {c1, c2, c3, c4}) {
    if (children[k].children) children[k].__processNodeFaces(node, F, c1, c2, c3, c4);
  }
}
