// Walks over the nodes whose supports overlap a point or another node. OctNode.h has the contracts.
#pragma once

#include <array>
#include <cstdlib>

#include "Cube.h"
#include "Tree/OctNode.h"

/// How one node lies to the query, in fine-grid units. A point is a query of radius 0.
template <class NodeData, class Real>
struct OctNode<NodeData, Real>::Overlap {
  int dx, dy, dz;  // the node's centre minus the query's
  int queryRadius;
  int radius;
  int gridWidth;

  /// The query `center` minus the centre of `node`.
  static std::array<int, 3> difference(int D, const int center[3], const OctNode* node) {
    int own[3];
    node->centerIndex(D + 1, own);
    return {center[0] - own[0], center[1] - own[1], center[2] - own[2]};
  }
  static std::array<int, 3> difference(int D, const OctNode* query, const OctNode* node) {
    int center[3];
    query->centerIndex(D + 1, center);
    return difference(D, center, node);
  }
  static int gridRadius(int D, const OctNode* node, int width) {
    return (width * node->width(D + 1)) >> 1;
  }

  bool holds() const {
    const int reach = radius + queryRadius;
    return std::abs(dx) < reach && std::abs(dy) < reach && std::abs(dz) < reach;
  }

  Overlap child(int k) const {
    const int step = gridWidth >> 2;
    return {k & 1 ? dx + step : dx - step,
            k & 2 ? dy + step : dy - step,
            k & 4 ? dz + step : dz - step,
            queryRadius,
            radius >> 1,
            gridWidth >> 1};
  }
};

// Calls visit(child) for each child that overlaps the query, and walks on below it if that is true.
template <class NodeData, class Real>
template <class Visit>
void OctNode<NodeData, Real>::visitOverlapping(const Overlap& overlap, Visit visit) {
  for (int k = 0; k < Cube::CORNERS; ++k) {
    const Overlap below = overlap.child(k);
    if (below.holds() && visit(&children[k]) && children[k].children) {
      children[k].visitOverlapping(below, visit);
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
  if (!overlap.holds()) return;
  if (includeStartNode) F->Function(node);
  if (node->children) __ProcessPointAdjacentNodes(overlap, node, F);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::__ProcessPointAdjacentNodes(const Overlap& overlap, OctNode* node,
                                                          Functor* F) {
  node->visitOverlapping(overlap, [F](OctNode* visited) {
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
  node2->visitOverlapping(overlap, [F, node1](OctNode* visited) {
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
  if (includeStartNode) F->Function(node2, node1);
  if (node2->children) __ProcessTerminatingNodeAdjacentNodes(overlap, node1, node2, F);
}

template <class NodeData, class Real>
template <class Functor>
void OctNode<NodeData, Real>::__ProcessTerminatingNodeAdjacentNodes(const Overlap& overlap,
                                                                    OctNode* node1, OctNode* node2,
                                                                    Functor* F) {
  node2->visitOverlapping(overlap,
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
  node2->visitOverlapping(overlap, [F, node1, lastParentDepth](OctNode* visited) {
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
  for (int k = 0; k < Cube::CORNERS; ++k) {
    if (overlap.child(k).holds()) F->Function(&node2->children[k], node1);
  }
  if (node2->depth >= lastParentDepth) return;
  for (int k = 0; k < Cube::CORNERS; ++k) {
    OctNode* child = &node2->children[k];
    if (overlap.child(k).holds() && child->children) {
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
  for (int k = 0; k < Cube::CORNERS; ++k) F->Function(&children[k], node);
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
