// The nodes next to a node: one at a time across a face or an edge, or all 27 through a key.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "Cube.h"
#include "Tree/OctNode.h"

/// Where a neighbour of a node is found, seen from the node's parent.
struct NeighborOrigin {
  /// The axes, one bit each, along which its parent lies next to the node's.
  int away;
  /// Which child of that parent it is.
  int child;
};

/// By the node's child index, for the 27 neighbours with x outermost.
inline constexpr auto NEIGHBOR_ORIGINS = [] {
  std::array<std::array<NeighborOrigin, 27>, Cube::CORNERS> origins{};
  for (int octant = 0; octant < Cube::CORNERS; ++octant) {
    int x = 0, y = 0, z = 0;
    Cube::FactorCornerIndex(octant, x, y, z);
    for (int slot = 0; slot < 27; ++slot) {
      const int i = slot / 9, j = slot / 3 % 3, k = slot % 3;
      // A step along an axis flips that bit of the octant; a step outwards leaves the parent.
      origins[octant][slot] = {Cube::CornerIndex(i == 2 * x, j == 2 * y, k == 2 * z),
                               octant ^ Cube::CornerIndex(i != 1, j != 1, k != 1)};
    }
  }
  return origins;
}();

/// The nodes of one depth around a node, indexed [x][y][z] with the node itself at [1][1][1].
/// A slot is null where there is no such node.
template <class Node>
struct Neighborhood {
  Node* slots[3][3][3] = {};

  void clear() { *this = {}; }
  Node* center() const { return slots[1][1][1]; }

  /// Becomes the neighbourhood of `node`, given that of its parent (null for the root). If Node is
  /// not const, missing neighbours within the unit cube are created.
  void build(Node* node, const Neighborhood* aroundParent);

 private:
  std::array<Node*, Cube::CORNERS> childrenBesideOctant(int octant) const;
};

// The children of the eight nodes that touch that octant of the centre node, by `away`.
template <class Node>
std::array<Node*, Cube::CORNERS> Neighborhood<Node>::childrenBesideOctant(int octant) const {
  int x = 0, y = 0, z = 0;
  Cube::FactorCornerIndex(octant, x, y, z);
  std::array<Node*, Cube::CORNERS> families{};
  for (const int away : {0, 1, 2, 4, 3, 5, 6, 7}) {  // itself, faces, edges, corner
    Node* node = slots[away & 1 ? 2 * x : 1][away & 2 ? 2 * y : 1][away & 4 ? 2 * z : 1];
    if (!node) continue;
    if constexpr (!std::is_const_v<Node>) {
      if (!node->children) node->initChildren();
    }
    families[away] = node->children;
  }
  return families;
}

template <class Node>
void Neighborhood<Node>::build(Node* node, const Neighborhood* aroundParent) {
  if (!aroundParent) {
    clear();
    slots[1][1][1] = node;
    return;
  }
  const int octant = node->childIndex();
  const auto families = aroundParent->childrenBesideOctant(octant);
  const NeighborOrigin* origin = NEIGHBOR_ORIGINS[octant].data();
  for (auto& plane : slots) {
    for (auto& line : plane) {
      for (Node*& slot : line) {
        const auto [away, child] = *origin++;
        slot = families[away] ? families[away] + child : nullptr;
      }
    }
  }
}

/// One cached neighbourhood per depth. An entry is recognised by its centre alone and is not
/// refreshed when the tree changes under it.
template <class Node>
class NeighborCache {
 public:
  std::vector<Neighborhood<Node>> levels;

  /// Forgets everything and makes room for nodes down to `depth`.
  void set(int depth) { levels.assign(std::max(depth + 1, 0), {}); }

 protected:
  Neighborhood<Node>& entryFor(const Node* node) {
    assert(node->depth < std::ssize(levels));
    return levels[node->depth];
  }
};

template <class NodeData, class Real>
class OctNode<NodeData, Real>::NeighborKey : public NeighborCache<OctNode> {
 public:
  /// The neighbourhood of `node`, created where it is missing (and so are its ancestors').
  Neighbors& setNeighbors(OctNode* node) {
    Neighbors& entry = this->entryFor(node);
    if (entry.center() != node) {
      entry.build(node, node->parent ? &setNeighbors(node->parent) : nullptr);
    }
    return entry;
  }
};

template <class NodeData, class Real>
class OctNode<NodeData, Real>::NeighborKey2 : public NeighborCache<const OctNode> {
 public:
  /// The neighbourhood of `node` as far as it exists. Afterwards every coarser entry of `levels`
  /// is that of the node's ancestor, even if the node's own entry was still cached.
  Neighbors2& getNeighbors(const OctNode* node) {
    const Neighbors2* aroundParent = node->parent ? &getNeighbors(node->parent) : nullptr;
    Neighbors2& entry = this->entryFor(node);
    if (entry.center() != node) entry.build(node, aroundParent);
    return entry;
  }
};

template <class NodeData, class Real>
auto OctNode<NodeData, Real>::faceNeighbor(int face) const -> const OctNode* {
  return __faceNeighbor(face >> 1, face & 1);
}

template <class NodeData, class Real>
auto OctNode<NodeData, Real>::faceNeighbor(int face, bool createMissing) -> OctNode* {
  return __faceNeighbor(face >> 1, face & 1, createMissing);
}

template <class NodeData, class Real>
auto OctNode<NodeData, Real>::edgeNeighbor(int edge) const -> const OctNode* {
  int orientation = 0;
  int idx[2] = {};
  Cube::FactorEdgeIndex(edge, orientation, idx[0], idx[1]);
  return __edgeNeighbor(orientation, idx, Cube::OtherAxes(orientation).data());
}

template <class NodeData, class Real>
auto OctNode<NodeData, Real>::__faceNeighbor(int dir, int off) const -> const OctNode* {
  if (!parent) return nullptr;
  const int mirrored = childIndex() ^ (1 << dir);
  const bool staysInParent = Cube::CornerBit(mirrored, dir) == off;
  const OctNode* above = staysInParent ? parent : parent->__faceNeighbor(dir, off);
  return above && above->children ? above->children + mirrored : above;
}

template <class NodeData, class Real>
auto OctNode<NodeData, Real>::__faceNeighbor(int dir, int off, bool createMissing) -> OctNode* {
  for (;;) {
    auto* neighbor = const_cast<OctNode*>(__faceNeighbor(dir, off));
    if (!createMissing || !neighbor || neighbor->depth == depth) return neighbor;
    neighbor->initChildren();
  }
}

template <class NodeData, class Real>
auto OctNode<NodeData, Real>::__edgeNeighbor(int orientation, const int idx[2],
                                             const int dir[2]) const -> const OctNode* {
  if (!parent) return nullptr;
  const int octant = childIndex();
  const bool leavesOnFirst = Cube::CornerBit(octant, dir[0]) == idx[0];
  const bool leavesOnSecond = Cube::CornerBit(octant, dir[1]) == idx[1];
  const OctNode* above = parent;
  if (leavesOnFirst && leavesOnSecond) {
    above = parent->__edgeNeighbor(orientation, idx, dir);
  } else if (leavesOnFirst || leavesOnSecond) {
    const int k = leavesOnFirst ? 0 : 1;
    above = parent->__faceNeighbor(dir[k], idx[k]);
  }
  if (!above || !above->children) return nullptr;
  return above->children + (octant ^ Cube::CornerOnAxis(orientation, 0, 1, 1));
}
