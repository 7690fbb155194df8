// From loops to triangles, and the two drivers that run the whole extraction.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <vector>

#include "Geometry.h"
#include "Report.h"
#include "Solver/Octree.h"
#include "Time.h"

/// Adds the triangle over three corners of the polygon.
inline void addPolygonTriangle(CoredMeshData* mesh, const std::vector<CoredPointIndex>& polygon,
                               const std::array<int, 3>& corners) {
  TriangleIndex triangle{};
  int inCoreFlags = 0;
  // The corners are positions in the polygon, not point indices. Bit k of the flags follows corner
  // k: with corners 0 and 2 in core the word is 1 | 4 = 5.
  for (int k = 0; k < 3; ++k) {
    const CoredPointIndex& vertex = polygon[corners[k]];
    triangle.indices[k] = vertex.vertexIndex;
    if (vertex.isInCore) inCoreFlags |= CoredMeshData::IN_CORE_FLAG[k];
  }
  mesh->addTriangle(triangle, inCoreFlags);
}

/// Fans the points out from the first one, then flips edges until no flip lowers the area.
inline void triangulateWithSmallArea(Triangulation<float>& triangulation) {
  // Five points give (0,1,2), (0,2,3) and (0,3,4). They all run the same way round, so an inner
  // edge is run once in each direction, as addTriangle requires.
  for (int i = 1; i + 1 < std::ssize(triangulation.points); ++i) {
    triangulation.addTriangle(0, i, i + 1);
  }
  // A flip can make an edge already passed worth flipping, so the scan starts again at edge 0.
  // Edges of the outline have only one triangle, and flipMinimize refuses them.
  for (int e = 0; e < std::ssize(triangulation.edgeRecords);) {
    e = triangulation.flipMinimize(e) ? 0 : e + 1;
  }
}

template <int Degree>
int Octree<Degree>::AddTriangles(CoredMeshData* mesh, const std::vector<CoredPointIndex>& polygon,
                                 const PointList* blockRootPositions, int blockPointOffset) {
  const int triangleCount = static_cast<int>(polygon.size()) - 2;
  if (triangleCount == 1) addPolygonTriangle(mesh, polygon, {0, 1, 2});
  if (triangleCount <= 1) return triangleCount;

  Triangulation<float> triangulation;
  // Points go in by polygon position, so the triangulation's corners index the polygon directly.
  // An out-of-core index counts over the whole mesh: with an offset of 500, index 503 is entry 3
  // of blockRootPositions. That pointer may be null if every vertex is in core.
  for (const auto& [index, isInCore] : polygon) {
    triangulation.points.push_back(isInCore ? mesh->inCorePointList[index]
                                            : (*blockRootPositions)[index - blockPointOffset]);
  }
  triangulateWithSmallArea(triangulation);
  // A flip trades one diagonal for another, so the number of triangles stays what the fan made.
  for (int t = 0; t < triangleCount; ++t) {
    std::array<int, 3> corners{};
    triangulation.factor(t, corners[0], corners[1], corners[2]);
    addPolygonTriangle(mesh, polygon, corners);
  }
  return triangleCount;
}

template <int Degree>
int Octree<Degree>::GetMCIsoTriangles(TreeNode* leaf, CoredMeshData* mesh,
                                      const RootTable& sharedRoots, const RootTable* blockRoots,
                                      const PointList* blockRootPositions, int blockPointOffset,
                                      int extractionBlockDepth) {
  IsoSegments segments;
  std::vector<IsoSegments> loops;
  GetMCIsoEdges(leaf, sharedRoots, blockRoots, extractionBlockDepth, segments);
  GetEdgeLoops(segments, loops);

  int triangleCount = 0;
  for (const IsoSegments& loop : loops) {
    std::vector<CoredPointIndex> polygon;
    polygon.reserve(loop.size());
    // Each segment starts where the one before ends, so the first roots alone name every vertex
    // once: a-b, b-c, c-a gives a, b, c.
    for (const IsoSegment& segment : loop) {
      if (CoredPointIndex vertex; GetRootIndex(segment.first, sharedRoots, blockRoots, vertex)) {
        polygon.push_back(vertex);
      } else {
        std::puts("Bad Point Index");
      }
    }
    triangleCount += AddTriangles(mesh, polygon, blockRootPositions, blockPointOffset);
  }
  return triangleCount;
}

// Extracts the whole tree at once, without blocks. All roots are placed before the first triangle
// is built, because a leaf may take its segments from finer neighbours that come later in the
// walk.
template <int Degree>
void Octree<Degree>::GetMCIsoTriangles(float isoLevel, CoredMeshData* mesh, int unused,
                                       bool fitQuadratic) {
  RootTable sharedRoots;
  SetIsoSurfaceCorners(isoLevel, 0, unused);
  {
    const double placementTime = Time();
    // Corner samples serve only the placing of roots; this scope frees them before the triangles
    // are built.
    CornerSampleTable sharedCornerSamples;
    functionData.setValueTables(Basis::VALUE_FLAG | Basis::DERIVATIVE_VALUE_FLAG, 0,
                                normalSmoothing);
    for (TreeNode* leaf = root.nextLeaf(nullptr); leaf; leaf = root.nextLeaf(leaf)) {
      SetMCRootPositions(leaf, 0, isoLevel, sharedRoots, nullptr, sharedCornerSamples, nullptr,
                         nullptr, mesh, fitQuadratic);
    }
    MemoryUsage();
    DumpOutput("Normal Size: %.2f MB\n",
               static_cast<double>(sharedCornerSamples.size()) * sizeof(Point3D<float>) * 1e-6);
    DumpOutput("Set %zu root positions in: %f\n", mesh->inCorePointList.size(),
               Time() - placementTime);
    DumpOutput("Memory Usage: %.3f MB\n", MemoryUsage());
    functionData.clearValueTables();
  }
  DumpOutput("Post deletion size: %.3f MB\n", MemoryUsage());

  const double triangleTime = Time();
  for (TreeNode* leaf = root.nextLeaf(nullptr); leaf; leaf = root.nextLeaf(leaf)) {
    GetMCIsoTriangles(leaf, mesh, sharedRoots, nullptr, nullptr, 0, 0);
  }
  DumpOutput("Added triangles in: %f\n", Time() - triangleTime);
  DumpOutput("Memory Usage: %.3f MB\n", MemoryUsage());
}

// Extracts the tree block by block, a block being a node at blockDepth, so that the roots inside a
// block are held only while it is worked on.
template <int Degree>
void Octree<Degree>::GetMCIsoTriangles(float isoLevel, int isoDivide, CoredMeshData* mesh,
                                       int unused, bool fitQuadratic) {
  // With a basisDepth of 8, an isoDivide of 3 puts the blocks at depth 5. An isoDivide below 1, or
  // of 8 and more, gives depth 0.
  const int blockDepth = isoDivide >= 1 ? std::max(0, functionData.basisDepth - isoDivide) : 0;
  RootTable sharedRoots;
  SetIsoSurfaceCorners(isoLevel, blockDepth, unused);
  SortedTreeNodes sNodes;
  sNodes.set(root, false);
  functionData.setValueTables(Basis::VALUE_FLAG | Basis::DERIVATIVE_VALUE_FLAG, 0, normalSmoothing);
  {
    CornerSampleTable sharedCornerSamples;
    // Roots on block faces come first, for all blocks: a leaf may need those of a finer leaf in a
    // block not yet extracted.
    SetBoundaryMCRootPositions(blockDepth, isoLevel, sharedRoots, sharedCornerSamples, mesh,
                               fitQuadratic);
    for (TreeNode* block : sNodes.atDepth(blockDepth)) {
      extractBlock(block, isoLevel, sharedRoots, sharedCornerSamples, mesh, fitQuadratic);
    }
  }
  // A leaf larger than a block has all its roots on the faces of blocks.
  for (TreeNode* leaf = root.nextLeaf(nullptr); leaf; leaf = root.nextLeaf(leaf)) {
    // Leaves at blockDepth or deeper got their triangles in extractBlock and must not get them
    // twice.
    if (leaf->depth < blockDepth) {
      GetMCIsoTriangles(leaf, mesh, sharedRoots, nullptr, nullptr, 0, 0);
    }
  }
}

template <int Degree>
void Octree<Degree>::extractBlock(TreeNode* block, float isoLevel, RootTable& sharedRoots,
                                  CornerSampleTable& sharedCornerSamples, CoredMeshData* mesh,
                                  bool fitQuadratic) {
  // Read before the block adds its first point, so that subtracting it turns a mesh index into a
  // position within the block.
  const int blockPointOffset = mesh->outOfCorePointCount();
  RootTable blockRoots;
  PointList blockRootPositions;
  {
    CornerSampleTable blockCornerSamples;
    for (TreeNode* leaf = block->nextLeaf(nullptr); leaf; leaf = block->nextLeaf(leaf)) {
      SetMCRootPositions(leaf, block->depth, isoLevel, sharedRoots, &blockRoots,
                         sharedCornerSamples, &blockCornerSamples, &blockRootPositions, mesh,
                         fitQuadratic);
    }
  }
  for (TreeNode* leaf = block->nextLeaf(nullptr); leaf; leaf = block->nextLeaf(leaf)) {
    GetMCIsoTriangles(leaf, mesh, sharedRoots, &blockRoots, &blockRootPositions, blockPointOffset,
                      block->depth);
  }
}
