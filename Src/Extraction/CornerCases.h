// Which corners of each node lie below the iso-value, and the splits along the faces of blocks.
#pragma once

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "Cube.h"
#include "Extraction/EdgeRoots.h"
#include "KeyMap.h"
#include "MarchingCubes.h"
#include "Report.h"
#include "Solver/Octree.h"
#include "Time.h"
#include "Tree/VertexData.h"

/// Hands the bit of the corner that a leaf shares with its parent to all ancestors with that
/// corner.
inline void passCornerUp(TreeNode* leaf) {
  if (!leaf->parent) return;
  const int corner = leaf->childIndex();
  const int bit = caseOf(leaf) & MarchingCubes::CaseBit(corner);
  for (TreeNode* node = leaf; node->parent && node->childIndex() == corner; node = node->parent) {
    node->parent->payload.indexOrCase |= bit;
  }
}

/// Marks the point midway between two corners of `node` as below the iso-value, in each child that
/// touches it. The corners may be the ends of an edge, of a face's diagonal or of the cube's.
inline void markMidpointBelow(TreeNode* node, int from, int to) {
  const int span = from ^ to;
  for (int c = 0; c < Cube::CORNERS; ++c) {
    const bool touches = ((c ^ from) & ~span) == 0;
    if (touches) node->children[c].payload.indexOrCase |= MarchingCubes::CaseBit(c ^ span);
  }
}

template <int Degree>
void Octree<Degree>::SetIsoSurfaceCorners(float isoLevel, int extractionBlockDepth,
                                          int /*unused*/) {
  const double startTime = Time();
  {
    SortedTreeNodes sNodes;
    sNodes.set(root, false);
    for (TreeNode* node : sNodes.sortedNodes) node->payload.indexOrCase = 0;
    TreeNodeData::UseIndex = false;

    for (TreeNode* node : sNodes.sortedNodes) {
      if (node->depth >= extractionBlockDepth) break;
      if (!node->children) setLeafCase(node, isoLevel, nullptr);
    }
    MemoryUsage();

    for (TreeNode* block : sNodes.atDepth(extractionBlockDepth)) {
      KeyMap<float> cornerValueCache;
      for (TreeNode* leaf = block->nextLeaf(nullptr); leaf; leaf = block->nextLeaf(leaf)) {
        setLeafCase(leaf, isoLevel, &cornerValueCache);
      }
      MemoryUsage();
    }
  }
  DumpOutput("Set corner values in: %f\n", Time() - startTime);
  DumpOutput("Memory Usage: %.3f MB\n", MemoryUsage());
  if (extractionBlockDepth != 0) {
    PreValidate(isoLevel, functionData.basisDepth, extractionBlockDepth);
  }
}

template <int Degree>
void Octree<Degree>::setLeafCase(TreeNode* leaf, float isoLevel, KeyMap<float>* cornerValueCache) {
  std::array<float, Cube::CORNERS> values{};
  for (int c = 0; c < Cube::CORNERS; ++c) {
    const auto evaluate = [&] { return valueAtCorner(leaf, c); };
    const std::int64_t cornerKey = VertexData::CornerIndex(leaf, c, functionData.basisDepth);
    values[c] = cornerValueCache ? cornerValueCache->findOrAdd(cornerKey, evaluate) : evaluate();
  }
  leaf->payload.indexOrCase = MarchingCubes::GetIndex(values.data(), isoLevel);
  passCornerUp(leaf);
}

template <int Degree>
void Octree<Degree>::PreValidate(float isoLevel, int depth, int extractionBlockDepth) {
  for (TreeNode* leaf = root.nextLeaf(nullptr); leaf; leaf = root.nextLeaf(leaf)) {
    PreValidate(leaf, isoLevel, depth, extractionBlockDepth);
  }
}

template <int Degree>
void Octree<Degree>::PreValidate(TreeNode* leaf, float isoLevel, int depth,
                                 int extractionBlockDepth) {
  if (leaf->children) std::puts("Bad Pre-Validate");

  // One split can set off the next all along the surface, too far for the call stack to follow.
  std::vector<std::pair<TreeNode*, int>> facesToRevisit;
  const auto splitIfNeeded = [&](TreeNode* node) {
    if (!facesFinerRoots(node, depth, extractionBlockDepth)) return;
    Subdivide(node, isoLevel, depth);
    for (int face = Cube::FACES - 1; face >= 0; --face) {
      if (IsBoundaryFace(node, face, extractionBlockDepth)) facesToRevisit.emplace_back(node, face);
    }
  };
  splitIfNeeded(leaf);
  while (!facesToRevisit.empty()) {
    // A face stays on the list until the other side is as fine as its own.
    const auto [node, face] = facesToRevisit.back();
    TreeNode* across = node->faceNeighbor(face, false);
    if (across && !across->children && InteriorFaceRootCount(node, face, depth) > 0) {
      splitIfNeeded(across);
    } else {
      facesToRevisit.pop_back();
    }
  }
}

// Whether, across a block face, a finer neighbour has roots inside that face.
template <int Degree>
bool Octree<Degree>::facesFinerRoots(const TreeNode* leaf, int depth, int extractionBlockDepth) {
  for (int face = 0; face < Cube::FACES; ++face) {
    if (!IsBoundaryFace(leaf, face, extractionBlockDepth)) continue;
    const TreeNode* across = leaf->faceNeighbor(face);
    const int facing = Cube::FaceReflectFaceIndex(face, face);
    if (across && InteriorFaceRootCount(across, facing, depth) > 0) return true;
  }
  return false;
}

template <int Degree>
void Octree<Degree>::Subdivide(TreeNode* leaf, float isoLevel, int depth) {
  leaf->initChildren();
  for (int c = 0; c < Cube::CORNERS; ++c) {
    leaf->children[c].payload.indexOrCase = caseOf(leaf) & MarchingCubes::CaseBit(c);
  }
  if (valueAtCenter(leaf) < isoLevel) markMidpointBelow(leaf, 0, Cube::AntipodalCornerIndex(0));

  int point[3];
  int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  for (int face = 0; face < Cube::FACES; ++face) {
    VertexData::FaceIndex(leaf, face, depth, point);
    Cube::FaceCorners(face, c1, c2, c3, c4);
    if (valueAtPoint(point) < isoLevel) markMidpointBelow(leaf, c1, c4);
  }
  for (int edge = 0; edge < Cube::EDGES; ++edge) {
    VertexData::EdgeIndex(leaf, edge, depth, point);
    Cube::EdgeCorners(edge, c1, c2);
    if (valueAtPoint(point) < isoLevel) markMidpointBelow(leaf, c1, c2);
  }
}

template <int Degree>
bool Octree<Degree>::IsBoundaryFace(const TreeNode* node, int face, int extractionBlockDepth) {
  if (extractionBlockDepth < 0) return false;
  if (node->depth <= extractionBlockDepth) return true;
  int axis = 0, side = 0;
  Cube::FactorFaceIndex(face, axis, side);
  const int cellsPerBlock = 1 << (node->depth - extractionBlockDepth);
  return ((node->position(axis) + side) & (cellsPerBlock - 1)) == 0;
}

template <int Degree>
int Octree<Degree>::EdgeRootCount(const TreeNode* node, int edge, int maxDepth) {
  const NodeEdge finest = NodeEdge{node, edge}.onSplitNeighbor(maxDepth);
  if (!finest.node->children) return finest.isCrossed() ? 1 : 0;
  int c1 = 0, c2 = 0;
  Cube::EdgeCorners(finest.edge, c1, c2);
  return EdgeRootCount(&finest.node->children[c1], finest.edge, maxDepth) +
         EdgeRootCount(&finest.node->children[c2], finest.edge, maxDepth);
}

template <int Degree>
int Octree<Degree>::InteriorFaceRootCount(const TreeNode* node, int face, int maxDepth) {
  if (!node->children) return 0;
  int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  Cube::FaceCorners(face, c1, c2, c3, c4);
  int count = 0;
  // The cross through the face's centre. Child c1 has that point as its corner c4 and holds two of
  // the arms; child c4 has it as its corner c1 and holds the other two.
  for (const int end : {c2, c3}) {
    count += EdgeRootCount(&node->children[c1], Cube::EdgeBetween(c4, end), maxDepth);
    count += EdgeRootCount(&node->children[c4], Cube::EdgeBetween(c1, end), maxDepth);
  }
  for (const int c : {c1, c2, c3, c4}) {
    count += InteriorFaceRootCount(&node->children[c], face, maxDepth);
  }
  return count;
}
