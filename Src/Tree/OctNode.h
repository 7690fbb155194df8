// The octree node. Its neighbour queries are defined in Neighbors.h and its adjacency traversals
// in Traversals.h; TreeNode.h includes all three.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <utility>

#include "Cube.h"
#include "Failure.h"
#include "Geometry.h"
#include "Tree/BlockAllocator.h"

template <class Node>
struct Neighborhood;

/// A cell of the unit cube with eight children or none.
///
/// Several operations speak of the fine grid of a depth D: the integer points 0..2^(D+1) per axis,
/// on which every corner and every centre of a node no deeper than D lies.
template <class NodeData, class Real>
class OctNode {
 public:
  /// Whether new children come from `Allocator`; otherwise their parent owns them on the heap.
  static inline bool UseAlloc = false;
  static BlockAllocator<OctNode> Allocator;

  OctNode* parent = nullptr;
  /// Eight contiguous nodes, numbered like the cube's corners; null in a leaf.
  OctNode* children = nullptr;
  std::int16_t depth = 0;
  /// Per axis 2^depth - 1 + position: the index of the node's 1-D basis function. Fits to depth 14.
  std::array<std::int16_t, 3> offsets{};
  NodeData payload;

  OctNode() = default;
  OctNode(const OctNode&) = delete;
  OctNode& operator=(const OctNode&) = delete;
  ~OctNode() { detachChildren(); }

  /// A positive size switches to the allocator and frees every node it handed out before; any
  /// other size switches to the heap and frees nothing.
  static void SetAllocator(int blockSize);

  /// Gives the node eight new children, with fresh payloads, in place of any it had. Returns 1, or
  /// ends the process.
  int initChildren();
  /// Makes the node a leaf. Children from the allocator stay in their block.
  void detachChildren();

  // ---- Counts and walks. Walks are in pre-order, start from null and end with null. They follow
  // the tree as it is at each step, so they enter children that were created on the way.

  int nodes() const;
  int leaves() const;
  /// The height of this subtree; 0 for a leaf.
  int maxDepth() const;

  const OctNode* nextNode(const OctNode* current) const;
  OctNode* nextNode(OctNode* current) {
    return const_cast<OctNode*>(std::as_const(*this).nextNode(current));
  }
  /// The first node of this subtree after the whole subtree of `current`.
  const OctNode* nextBranch(const OctNode* current) const;
  OctNode* nextBranch(OctNode* current) {
    return const_cast<OctNode*>(std::as_const(*this).nextBranch(current));
  }
  /// The first leaf of this subtree after `current`, which need not be a leaf.
  OctNode* nextLeaf(OctNode* current);

  // ---- Geometry

  /// The cell's position along `axis`, 0..2^depth - 1.
  int position(int axis) const { return offsets[axis] + 1 - (1 << depth); }
  std::array<int, 3> position() const { return {position(0), position(1), position(2)}; }
  /// The node's place among its parent's children. Not for the root.
  int childIndex() const { return static_cast<int>(this - parent->children); }

  /// The cell's edge on the grid of resolution 2^maxDepth.
  int width(int maxDepth) const { return 1 << (maxDepth - depth); }
  /// The cell's centre on that grid; maxDepth must exceed the node's depth.
  void centerIndex(int maxDepth, int index[3]) const;
  void centerAndWidth(Point3D<Real>& center, Real& width) const;
  /// The octant of `p` about `center`. A point on a mid-plane belongs to the low side.
  static int CornerIndex(const Point3D<Real>& center, const Point3D<Real>& p) {
    return Cube::CornerIndex(p.x > center.x, p.y > center.y, p.z > center.z);
  }

  /// A qsort comparison of two pointers to node pointers of one tree: by depth, then by the x, y
  /// and z of the ancestors at which the two nodes' paths divide.
  static int CompareForwardPointerDepths(const void* a, const void* b);

  // ---- Neighbours

  using Neighbors = Neighborhood<OctNode>;
  using Neighbors2 = Neighborhood<const OctNode>;
  class NeighborKey;
  class NeighborKey2;

  /// The node of this depth across the face; the coarser leaf there if the tree is not that deep;
  /// null at the boundary of the unit cube.
  const OctNode* faceNeighbor(int face) const;
  /// With `createMissing`, a coarser leaf is split until a node of this depth is there.
  OctNode* faceNeighbor(int face, bool createMissing);
  /// The node of this depth that shares only that edge with this one, or null.
  const OctNode* edgeNeighbor(int edge) const;

  // ---- Adjacency traversals
  //
  // These walk the subtree of a start node (`node`, `node2`) no deeper than D and call
  // F->Function for the nodes whose support overlaps a query: a fine-grid point, or the support of
  // `node1`. A support is the open box around a node's centre that is `width` node widths across.
  // Nothing below a node that fails the test is looked at. The start node is always tested, but
  // gets a call only with `includeStartNode`.
  //
  // The second overload of each takes the same walk in fine-grid units: (dx, dy, dz) is the query
  // minus the start node's centre, a radius is half a support, and gridWidth is the start node's.

  /// Function(visited), in pre-order.
  template <class Functor>
  static void ProcessPointAdjacentNodes(int D, const int point[3], OctNode* node, int width,
                                        Functor* F, bool includeStartNode);
  template <class Functor>
  static void ProcessPointAdjacentNodes(int dx, int dy, int dz, OctNode* node, int radius,
                                        int gridWidth, Functor* F, bool includeStartNode);

  /// Function(visited, node1), in pre-order.
  template <class Functor>
  static void ProcessNodeAdjacentNodes(int D, OctNode* node1, int width1, OctNode* node2,
                                       int width2, Functor* F, bool includeStartNode);
  template <class Functor>
  static void ProcessNodeAdjacentNodes(int dx, int dy, int dz, OctNode* node1, int radius1,
                                       OctNode* node2, int radius2, int gridWidth, Functor* F,
                                       bool includeStartNode);

  /// Like ProcessNodeAdjacentNodes, but a node whose Function returns false is not descended into.
  /// The start node is, whatever it returns.
  template <class Functor>
  static void ProcessTerminatingNodeAdjacentNodes(int D, OctNode* node1, int width1, OctNode* node2,
                                                  int width2, Functor* F, bool includeStartNode);
  template <class Functor>
  static void ProcessTerminatingNodeAdjacentNodes(int dx, int dy, int dz, OctNode* node1,
                                                  int radius1, OctNode* node2, int radius2,
                                                  int gridWidth, Functor* F, bool includeStartNode);

  /// Like ProcessNodeAdjacentNodes, but calls only for nodes of exactly that depth.
  template <class Functor>
  static void ProcessFixedDepthNodeAdjacentNodes(int D, OctNode* node1, int width1, OctNode* node2,
                                                 int width2, int depth, Functor* F,
                                                 bool includeStartNode);
  template <class Functor>
  static void ProcessFixedDepthNodeAdjacentNodes(int dx, int dy, int dz, OctNode* node1,
                                                 int radius1, OctNode* node2, int radius2,
                                                 int gridWidth, int depth, Functor* F,
                                                 bool includeStartNode);

  /// Function(visited, node1) for the nodes down to that depth, siblings before their children.
  /// Children that Function creates are visited as well.
  template <class Functor>
  static void ProcessMaxDepthNodeAdjacentNodes(int D, OctNode* node1, int width1, OctNode* node2,
                                               int width2, int depth, Functor* F,
                                               bool includeStartNode);
  template <class Functor>
  static void ProcessMaxDepthNodeAdjacentNodes(int dx, int dy, int dz, OctNode* node1, int radius1,
                                               OctNode* node2, int radius2, int gridWidth,
                                               int depth, Functor* F, bool includeStartNode);

  /// Function(visited, node) for this whole subtree, untested, siblings before their children.
  template <class Functor>
  void processNodeNodes(OctNode* node, Functor* F, bool includeStartNode);
  /// The same for those nodes of this subtree that touch the face.
  template <class Functor>
  void processNodeFaces(OctNode* node, Functor* F, int face, bool includeStartNode);

 private:
  const OctNode* __faceNeighbor(int dir, int off) const;
  OctNode* __faceNeighbor(int dir, int off, bool createMissing);
  const OctNode* __edgeNeighbor(int orientation, const int idx[2], const int dir[2]) const;

  // The walks below a start node that has passed its test and has children.
  struct Overlap;
  template <class Visit>
  void visitOverlapping(const Overlap& overlap, unsigned passing, Visit visit);
  template <class Functor>
  static void __ProcessPointAdjacentNodes(const Overlap& overlap, OctNode* node, Functor* F);
  template <class Functor>
  static void __ProcessNodeAdjacentNodes(const Overlap& overlap, OctNode* node1, OctNode* node2,
                                         Functor* F);
  template <class Functor>
  static void __ProcessTerminatingNodeAdjacentNodes(const Overlap& overlap, OctNode* node1,
                                                    OctNode* node2, Functor* F);
  template <class Functor>
  static void __ProcessFixedDepthNodeAdjacentNodes(const Overlap& overlap, OctNode* node1,
                                                   OctNode* node2, int lastParentDepth, Functor* F);
  template <class Functor>
  static void __ProcessMaxDepthNodeAdjacentNodes(const Overlap& overlap, OctNode* node1,
                                                 OctNode* node2, int lastParentDepth, Functor* F);
  template <class Functor>
  void __processNodeNodes(OctNode* node, Functor* F);
  template <class Functor>
  void __processNodeFaces(OctNode* node, Functor* F, int c1, int c2, int c3, int c4);

  void prefetchChildren() const {
    for (int k = 0; children && k < Cube::CORNERS; ++k) __builtin_prefetch(&children[k].payload);
  }

  // Remembered per node, as UseAlloc may change while a tree lives. It lies in what would be
  // padding in a 64-bit build, and costs four bytes in a 32-bit one.
  bool ownsChildren = false;
};

template <class NodeData, class Real>
BlockAllocator<OctNode<NodeData, Real>> OctNode<NodeData, Real>::Allocator;

template <class NodeData, class Real>
void OctNode<NodeData, Real>::SetAllocator(int blockSize) {
  UseAlloc = blockSize > 0;
  if (UseAlloc) Allocator.configure(blockSize);
}

template <class NodeData, class Real>
int OctNode<NodeData, Real>::initChildren() {
  detachChildren();
  ownsChildren = !UseAlloc;
  children =
      UseAlloc ? Allocator.takeElements(Cube::CORNERS) : new (std::nothrow) OctNode[Cube::CORNERS];
  if (!children) Fail("Failed to initialize children in OctNode::initChildren");

  for (int k = 0; k < Cube::CORNERS; ++k) {
    OctNode& child = children[k];
    child.parent = this;
    child.payload = {};  // its block may date from a phase in which payloads started otherwise
    child.depth = static_cast<std::int16_t>(depth + 1);
    for (int axis = 0; axis < 3; ++axis) {
      // Function indices are numbered like a binary heap: the halves of i are 2i + 1 and 2i + 2.
      const int offset = 2 * offsets[axis] + 1 + Cube::CornerBit(k, axis);
      child.offsets[axis] = static_cast<std::int16_t>(offset);
    }
  }
  return 1;
}

template <class NodeData, class Real>
void OctNode<NodeData, Real>::detachChildren() {
  if (ownsChildren) delete[] children;
  children = nullptr;
  ownsChildren = false;
}

template <class NodeData, class Real>
int OctNode<NodeData, Real>::nodes() const {
  if (!children) return 1;
  int count = 1;
  for (int k = 0; k < Cube::CORNERS; ++k) count += children[k].nodes();
  return count;
}

template <class NodeData, class Real>
int OctNode<NodeData, Real>::leaves() const {
  const int count = nodes();
  return count - count / Cube::CORNERS;  // a tree of n splits has 8n + 1 nodes
}

template <class NodeData, class Real>
int OctNode<NodeData, Real>::maxDepth() const {
  if (!children) return 0;
  int height = 0;
  for (int k = 0; k < Cube::CORNERS; ++k) height = std::max(height, children[k].maxDepth());
  return height + 1;
}

template <class NodeData, class Real>
auto OctNode<NodeData, Real>::nextNode(const OctNode* current) const -> const OctNode* {
  if (!current) return this;
  return current->children ? current->children : nextBranch(current);
}

template <class NodeData, class Real>
auto OctNode<NodeData, Real>::nextBranch(const OctNode* current) const -> const OctNode* {
  for (; current->parent && current != this; current = current->parent) {
    if (current->childIndex() != Cube::CORNERS - 1) return current + 1;
  }
  return nullptr;
}

template <class NodeData, class Real>
auto OctNode<NodeData, Real>::nextLeaf(OctNode* current) -> OctNode* {
  OctNode* next = nextNode(current);
  while (next && next->children) next = next->children;
  return next;
}

template <class NodeData, class Real>
void OctNode<NodeData, Real>::centerIndex(int maxDepth, int index[3]) const {
  for (int axis = 0; axis < 3; ++axis) {
    index[axis] = (2 * position(axis) + 1) << (maxDepth - depth - 1);
  }
}

template <class NodeData, class Real>
void OctNode<NodeData, Real>::centerAndWidth(Point3D<Real>& center, Real& width) const {
  width = 1 / static_cast<Real>(1 << depth);
  for (int axis = 0; axis < 3; ++axis) {
    center[axis] = width * (static_cast<Real>(position(axis)) + Real{0.5});
  }
}

template <class NodeData, class Real>
int OctNode<NodeData, Real>::CompareForwardPointerDepths(const void* a, const void* b) {
  const OctNode* first = *static_cast<const OctNode* const*>(a);
  const OctNode* second = *static_cast<const OctNode* const*>(b);
  if (first->depth != second->depth) return first->depth - second->depth;
  while (first->parent != second->parent) {
    first = first->parent;
    second = second->parent;
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (const int difference = first->offsets[axis] - second->offsets[axis]) return difference;
  }
  return 0;
}
