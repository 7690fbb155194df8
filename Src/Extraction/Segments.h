// The closed loops along which the surface meets the boundary of a leaf.
//
// Both leaves at a face use the segments of the finer side, in opposite directions, which is what
// keeps the mesh free of cracks.
#pragma once

#include <array>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "Cube.h"
#include "Extraction/EdgeRoots.h"
#include "Failure.h"
#include "KeyMap.h"
#include "MarchingCubes.h"
#include "Solver/Octree.h"

struct RootBalance {
  RootInfo info;
  /// The segments that start at the root minus those that end there; 0 in a closed set.
  int balance = 0;
};

/// Gathers the segments of one leaf. As a functor, it takes them from finer leaves across a face.
template <int Degree>
struct Octree<Degree>::FaceEdgesFunction {
  /// The face of the visited nodes that lies against the leaf.
  int faceIndex;
  int basisDepth;
  IsoSegments* segments;
  KeyMap<RootBalance>* rootBalance;

  void Function(const TreeNode* node, const TreeNode* /*start*/) {
    // These leaves see the face from its other side, so their segments run the other way.
    if (!node->children) addTriangleSides(node, faceIndex, true);
  }

  /// Adds those sides of the leaf's marching-cubes triangles that lie in the face.
  void addTriangleSides(const TreeNode* leaf, int face, bool reversed) {
    if (!MarchingCubes::HasRoots(caseOf(leaf))) return;
    std::array<int, 3 * MarchingCubes::MAX_TRIANGLES> edges{};
    const int sideCount = 3 * MarchingCubes::AddTriangleIndices(caseOf(leaf), edges.data());
    for (int side = 0; side < sideCount; ++side) {
      const int a = edges[side];
      const int b = edges[side % 3 == 2 ? side - 2 : side + 1];
      if (Cube::FaceAdjacentToEdges(a, b) != face) continue;
      RootInfo from;
      RootInfo to;
      const bool foundFrom = GetRootIndex(leaf, a, basisDepth, from);
      const bool foundTo = GetRootIndex(leaf, b, basisDepth, to);
      if (foundFrom && foundTo) {
        addSegment(reversed ? to : from, reversed ? from : to);
      } else {
        Warn("Bad Edge 1: %" PRId64 " %" PRId64, from.rootKey, to.rootKey);
      }
    }
  }

  void addSegment(const RootInfo& from, const RootInfo& to) {
    segments->emplace_back(from.rootKey, to.rootKey);
    ++rootBalance->findOrAdd(from.rootKey, [&] { return RootBalance{from}; }).balance;
    --rootBalance->findOrAdd(to.rootKey, [&] { return RootBalance{to}; }).balance;
  }

  /// A chain from a finer face can stop on a coarser edge, whose ends show no sign change. It goes
  /// on along that edge, at the root that cancels its own.
  void closeLooseEnd(std::int64_t key, bool startsChain) {
    const RootBalance* entry = rootBalance->find(key);
    if (!entry) {
      std::printf("Could not find vertex: %" PRId64 "\n", key);
      return;
    }
    if (entry->balance == 0) return;
    const RootInfo loose = entry->info;
    RootInfo partner;
    if (GetRootPair(loose, basisDepth, partner) && rootBalance->find(partner.rootKey)) {
      addSegment(startsChain ? partner : loose, startsChain ? loose : partner);
    } else {
      std::puts("Vertex pair not in list");
    }
  }
};

template <int Degree>
void Octree<Degree>::GetMCIsoEdges(TreeNode* leaf, const RootTable& /*sharedRoots*/,
                                   const RootTable* /*blockRoots*/, int /*extractionBlockDepth*/,
                                   IsoSegments& segments) {
  KeyMap<RootBalance> rootBalance;
  FaceEdgesFunction gather{0, functionData.basisDepth, &segments, &rootBalance};
  for (int face = 0; face < Cube::FACES; ++face) {
    // The finer side may lie in another block: the roots on a block's faces are all shared.
    TreeNode* across = leaf->faceNeighbor(face, false);
    if (across && across->children) {
      gather.faceIndex = Cube::FaceReflectFaceIndex(face, face);
      across->processNodeFaces(across, &gather, gather.faceIndex, true);
    } else {
      gather.addTriangleSides(leaf, face, false);
    }
  }
  for (std::size_t i = 0; i < segments.size(); ++i) {  // the list grows on the way
    const auto [from, to] = segments[i];
    gather.closeLooseEnd(from, true);
    gather.closeLooseEnd(to, false);
  }
}

/// Adds the segment to an end of the chain, turned round if need be, and says whether it fitted.
inline bool extendChain(IsoSegments& chain, const IsoSegment& segment) {
  const std::int64_t front = chain.front().first;
  const std::int64_t back = chain.back().second;
  const IsoSegment turned{segment.second, segment.first};
  if (segment.first == back || turned.first == back) {
    chain.push_back(segment.first == back ? segment : turned);
  } else if (segment.second == front || turned.second == front) {
    chain.insert(chain.begin(), segment.second == front ? segment : turned);
  } else {
    return false;
  }
  return true;
}

template <int Degree>
int Octree<Degree>::GetEdgeLoops(IsoSegments& segments, std::vector<IsoSegments>& loops) {
  const auto remove = [&segments](std::size_t i) {
    segments[i] = segments.back();
    segments.pop_back();
  };
  loops.clear();
  while (!segments.empty()) {
    IsoSegments& chain = loops.emplace_back(1, segments.front());
    remove(0);
    for (std::size_t i = segments.size(); i-- > 0;) {
      if (!extendChain(chain, segments[i])) continue;
      remove(i);
      i = segments.size();
    }
  }
  return static_cast<int>(loops.size());
}
