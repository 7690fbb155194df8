// How the corners, edges and faces of the unit cube and the unit square are numbered.
#pragma once

#include <array>

/// corner = x | y << 1 | z << 2, which is also the child index of an octree node.
/// edge = orientation << 2 | j << 1 | i: it runs along the axis `orientation`, at position i on
/// the lower and j on the higher of the two other axes.
/// face = axis << 1 | side: the face on which the coordinate `axis` equals `side`.
class Cube {
 public:
  static constexpr int CORNERS = 8;
  static constexpr int EDGES = 12;
  static constexpr int FACES = 6;

  /// The two axes other than `axis`, the lower one first.
  static constexpr std::array<int, 2> OtherAxes(int axis) {
    return {axis == 0 ? 1 : 0, axis == 2 ? 1 : 2};
  }

  static constexpr int CornerIndex(int x, int y, int z) { return x | y << 1 | z << 2; }

  /// The corner at `along` on `axis` and at (i, j) on the two other axes.
  static constexpr int CornerOnAxis(int axis, int along, int i, int j) {
    const auto [first, second] = OtherAxes(axis);
    return along << axis | i << first | j << second;
  }

  /// The corner's coordinate, 0 or 1, on `axis`.
  static constexpr int CornerBit(int corner, int axis) { return (corner >> axis) & 1; }

  static constexpr void FactorCornerIndex(int corner, int& x, int& y, int& z) {
    x = corner % 2;
    y = (corner >> 1) % 2;
    z = (corner >> 2) % 2;
  }

  static constexpr int AntipodalCornerIndex(int corner) { return corner ^ 7; }

  static constexpr int EdgeIndex(int orientation, int i, int j) {
    return orientation << 2 | j << 1 | i;
  }

  static constexpr void FactorEdgeIndex(int edge, int& orientation, int& i, int& j) {
    orientation = edge >> 2;
    i = edge & 1;
    j = (edge >> 1) & 1;
  }

  /// The ends of the edge, the lower one first. For no edge (outside 0..11), changes nothing.
  static constexpr void EdgeCorners(int edge, int& c1, int& c2) {
    if (!isEdge(edge)) return;
    int axis = 0, i = 0, j = 0;
    FactorEdgeIndex(edge, axis, i, j);
    c1 = CornerOnAxis(axis, 0, i, j);
    c2 = CornerOnAxis(axis, 1, i, j);
  }

  /// The edge that joins two adjacent corners.
  static constexpr int EdgeBetween(int c1, int c2) {
    const int axis = (c1 ^ c2) >> 1;
    return EdgeIndex(axis, CornerBit(c1, OtherAxes(axis)[0]), CornerBit(c1, OtherAxes(axis)[1]));
  }

  /// The faces that meet at the edge, that of the lower axis first. For no edge, changes nothing.
  static constexpr void FacesAdjacentToEdge(int edge, int& f1, int& f2) {
    if (!isEdge(edge)) return;
    int axis = 0, i = 0, j = 0;
    FactorEdgeIndex(edge, axis, i, j);
    f1 = FaceIndex(OtherAxes(axis)[0], i);
    f2 = FaceIndex(OtherAxes(axis)[1], j);
  }

  /// The face that holds both edges, or -1.
  static constexpr int FaceAdjacentToEdges(int e1, int e2) {
    int f1 = -1, f2 = -1, g1 = -1, g2 = -1;
    FacesAdjacentToEdge(e1, f1, f2);
    FacesAdjacentToEdge(e2, g1, g2);
    if (f1 == g1 || f1 == g2) return f1;
    return f2 == g1 || f2 == g2 ? f2 : -1;
  }

  static constexpr int FaceIndex(int axis, int side) { return axis << 1 | side; }

  /// The face that the first non-zero component points at; -1 for the zero vector.
  static constexpr int FaceIndex(int x, int y, int z) {
    if (x != 0) return FaceIndex(0, x > 0);
    if (y != 0) return FaceIndex(1, y > 0);
    return z != 0 ? FaceIndex(2, z > 0) : -1;
  }

  static constexpr void FactorFaceIndex(int face, int& axis, int& side) {
    axis = face >> 1;
    side = face & 1;
  }

  /// The face's outward direction; the zero vector for no face (outside 0..5).
  static constexpr void FactorFaceIndex(int face, int& x, int& y, int& z) {
    const auto component = [face](int axis) {
      return int{face == FaceIndex(axis, 1)} - int{face == FaceIndex(axis, 0)};
    };
    x = component(0);
    y = component(1);
    z = component(2);
  }

  /// The face's corners in increasing order. For no face, changes nothing.
  static constexpr void FaceCorners(int face, int& c1, int& c2, int& c3, int& c4) {
    if (face < 0 || face >= FACES) return;
    int axis = 0, side = 0;
    FactorFaceIndex(face, axis, side);
    c1 = CornerOnAxis(axis, side, 0, 0);
    c2 = CornerOnAxis(axis, side, 1, 0);
    c3 = CornerOnAxis(axis, side, 0, 1);
    c4 = CornerOnAxis(axis, side, 1, 1);
  }

  /// Face `f` mirrored in the mid-plane parallel to `face`.
  static constexpr int FaceReflectFaceIndex(int f, int face) {
    return f / 2 == face / 2 ? f ^ 1 : f;
  }

  /// The edge mirrored in the mid-plane parallel to `face`; -1 if face / 2 is no axis.
  static constexpr int FaceReflectEdgeIndex(int edge, int face) {
    const int axis = face / 2;
    if (!isAxis(axis)) return -1;
    if (axis == edge >> 2) return edge;
    return edge ^ (axis == OtherAxes(edge >> 2)[0] ? 1 : 2);
  }

  /// The corner mirrored in the mid-plane parallel to `face`; -1 if face / 2 is no axis.
  static constexpr int FaceReflectCornerIndex(int corner, int face) {
    return isAxis(face / 2) ? corner ^ (1 << (face / 2)) : -1;
  }

  /// The corner mirrored in the centre line parallel to the edge; -1 for no edge.
  static constexpr int EdgeReflectCornerIndex(int corner, int edge) {
    return isEdge(edge) ? corner ^ CornerOnAxis(edge >> 2, 0, 1, 1) : -1;
  }

  /// The parallel edge diagonally opposite.
  static constexpr int EdgeReflectEdgeIndex(int edge) { return edge ^ 3; }

 private:
  static constexpr bool isAxis(int axis) { return 0 <= axis && axis < 3; }
  static constexpr bool isEdge(int edge) { return 0 <= edge && edge < EDGES; }
};

/// corner = x | y << 1. The edges run around the square: 0 lies on y = 0, 1 on x = 1, 2 on y = 1
/// and 3 on x = 0. An edge runs along the axis `orientation`, at position i on the other axis.
class Square {
 public:
  static constexpr int CORNERS = 4;
  static constexpr int EDGES = 4;

  static constexpr int CornerIndex(int x, int y) { return y << 1 | x; }

  static constexpr void FactorCornerIndex(int corner, int& x, int& y) {
    x = corner % 2;
    y = (corner >> 1) % 2;
  }

  /// -1 for an orientation other than 0 and 1.
  static constexpr int EdgeIndex(int orientation, int i) {
    if (orientation == 0) return i != 0 ? 2 : 0;
    if (orientation == 1) return i != 0 ? 1 : 3;
    return -1;
  }

  /// For no edge (outside 0..3), changes nothing.
  static constexpr void FactorEdgeIndex(int edge, int& orientation, int& i) {
    if (!isEdge(edge)) return;
    orientation = edge % 2;
    i = (edge / 2 + orientation) % 2;
  }

  /// The ends of the edge, the lower one first. For no edge, changes nothing.
  static constexpr void EdgeCorners(int edge, int& c1, int& c2) {
    if (!isEdge(edge)) return;
    int orientation = 0, i = 0;
    FactorEdgeIndex(edge, orientation, i);
    c1 = orientation == 0 ? CornerIndex(0, i) : CornerIndex(i, 0);
    c2 = orientation == 0 ? CornerIndex(1, i) : CornerIndex(i, 1);
  }

  /// The opposite edge if `edge` runs along orientation % 2, else `edge`.
  static constexpr int ReflectEdgeIndex(int edge, int orientation) {
    return isEdge(edge) && orientation % 2 == edge % 2 ? edge ^ 2 : edge;
  }

  /// The corner with its coordinate on the axis orientation % 2 flipped; -1 if that is negative.
  /// This is not the mirror that ReflectEdgeIndex applies for the same orientation.
  static constexpr int ReflectCornerIndex(int corner, int orientation) {
    return orientation % 2 < 0 ? -1 : corner ^ (1 << (orientation % 2));
  }

 private:
  static constexpr bool isEdge(int edge) { return 0 <= edge && edge < EDGES; }
};
