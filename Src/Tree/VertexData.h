#pragma once

#include <array>
#include <cstdint>

#include "Cube.h"
#include "Tree/TreeNode.h"

/// Keys of the points of a cell on the fine grid of depth D: x | y << 15 | z << 30. A point has
/// one key, whichever cell it is reached from. The forms with `index` also give x, y and z.
class VertexData {
 public:
  /// The deepest D at which different points have different keys.
  static constexpr int MAX_DEPTH = 13;

  static std::int64_t CenterIndex(int depth, const int pos[3], int D, int index[3]) {
    return pointIndex(depth, pos, {1, 1, 1}, D, index);
  }
  static std::int64_t CenterIndex(const TreeNode* node, int D, int index[3]) {
    return CenterIndex(node->depth, node->position().data(), D, index);
  }
  static std::int64_t CenterIndex(const TreeNode* node, int D) {
    int index[3];
    return CenterIndex(node, D, index);
  }

  static std::int64_t CornerIndex(int depth, const int pos[3], int corner, int D, int index[3]) {
    int x = 0, y = 0, z = 0;
    Cube::FactorCornerIndex(corner, x, y, z);
    return pointIndex(depth, pos, {2 * x, 2 * y, 2 * z}, D, index);
  }
  static std::int64_t CornerIndex(const TreeNode* node, int corner, int D, int index[3]) {
    return CornerIndex(node->depth, node->position().data(), corner, D, index);
  }
  static std::int64_t CornerIndex(const TreeNode* node, int corner, int D) {
    int index[3];
    return CornerIndex(node, corner, D, index);
  }

  /// The centre of the face.
  static std::int64_t FaceIndex(const TreeNode* node, int face, int D, int index[3]) {
    int x = 0, y = 0, z = 0;
    Cube::FactorFaceIndex(face, x, y, z);
    return pointIndex(node->depth, node->position().data(), {1 + x, 1 + y, 1 + z}, D, index);
  }
  static std::int64_t FaceIndex(const TreeNode* node, int face, int D) {
    int index[3];
    return FaceIndex(node, face, D, index);
  }

  /// The midpoint of the edge; the cell's centre for no edge (outside 0..11).
  static std::int64_t EdgeIndex(const TreeNode* node, int edge, int D, int index[3]) {
    int c1 = 0, c2 = Cube::AntipodalCornerIndex(0);
    Cube::EdgeCorners(edge, c1, c2);
    const auto sum = [=](int axis) {
      return Cube::CornerBit(c1, axis) + Cube::CornerBit(c2, axis);
    };
    return pointIndex(node->depth, node->position().data(), {sum(0), sum(1), sum(2)}, D, index);
  }
  static std::int64_t EdgeIndex(const TreeNode* node, int edge, int D) {
    int index[3];
    return EdgeIndex(node, edge, D, index);
  }

 private:
  /// The point that lies `halves` (0..2 per axis) half-widths from the cell's lowest corner.
  static std::int64_t pointIndex(int depth, const int pos[3], const std::array<int, 3>& halves,
                                 int D, int index[3]) {
    for (int axis = 0; axis < 3; ++axis) {
      index[axis] = (2 * pos[axis] + halves[axis]) << (D - depth);
    }
    return std::int64_t{index[0]} | std::int64_t{index[1]} << 15 | std::int64_t{index[2]} << 30;
  }
};
