// Where on its edge each root lies, and how it enters the mesh exactly once.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Cube.h"
#include "Extraction/EdgeRoots.h"
#include "MarchingCubes.h"
#include "Numerics/Polynomial.h"
#include "Solver/Evaluation.h"
#include "Solver/Octree.h"
#include "Tree/VertexData.h"

/// The function along an edge, with the edge running from t = 0 to t = 1.
struct EdgeProfile {
  double x0, x1;    // the values at the ends
  // Measured per unit of t, so a gradient in space has to be multiplied by the edge's length
  // first.
  double dx0, dx1;  // the slopes there

  /// Within [0, 1] even if the values do not straddle the level.
  float linearCrossing(float level) const {
    // With x0 = 1, x1 = 3 and level 1.5 this is -0.5 / -2 = 0.25. Equal ends divide by zero: the
    // result is infinite and gets clamped to an end, or is NaN if the level equals them too. The
    // NaN needs its own test because clamp would let it through.
    const double t = (x0 - level) / (x0 - x1);
    return std::isnan(t) ? 0.5F : static_cast<float>(std::clamp(t, 0.0, 1.0));
  }

  /// The mean of the fitted quadratic's crossings in [0, 1], or else the linear crossing.
  float quadraticCrossing(float level) const {
    // With the slopes scaled so that their mean is x1 - x0, Hermite's cubic is a quadratic.
    const double s = (x1 - x0) / ((dx0 + dx1) * 0.5);
    // Coefficients from the constant term up; at t = 1 they add up to x1. For x0 = 0, x1 = 1, dx0
    // = 1 and dx1 = 3, s is 0.5 and the fit is 0.5t + 0.5t², which meets level 0.375 at t = 0.5
    // and at t = -1.5. The second lies off the edge and is dropped below.
    const Polynomial<2> fit{{x0, dx0 * s, 3 * (x1 - x0) - dx1 * s - 2 * dx0 * s}};
    std::vector<double> solutions;
    fit.getSolutions(level, solutions, EPSILON);
    float sum = 0;
    int count = 0;
    for (const double t : solutions) {
      if (0 <= t && t <= 1) {
        sum += static_cast<float>(t);
        ++count;
      }
    }
    return count > 0 ? sum / static_cast<float>(count) : linearCrossing(level);
  }
};

/// Calls visit(axis, i, j) for the twelve edges, in the order in which roots are numbered.
template <class Visit>
void forEachCubeEdge(Visit visit) {
  // This is not the order of the edge numbers, since j varies fastest here but is the higher bit
  // in Cube::EdgeIndex: the visits go 0, 2, 1, 3, 4, 6 and so on. Another order would renumber the
  // mesh's points.
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) visit(axis, i, j);
    }
  }
}

/// Sums the visited nodes' functions and their gradients at one point.
template <int Degree>
struct Octree<Degree>::PointIndexValueAndNormalFunction : PointIndexValueFunction {
  // Borrowed from the basis, which must outlive this object.
  const float* basisDerivativeTable;
  Point3D<float> gradientSum;

  PointIndexValueAndNormalFunction(const Basis& basis, const int point[3])
      : PointIndexValueFunction(basis, point),
        basisDerivativeTable(basis.basisDerivativeTable.get()) {}

  // Passes itself under its own type, so that addNode can use the factor and add declared here,
  // which hide those of the base.
  void Function(const TreeNode* node) { addNode(*this, node); }

  struct Factor {
    float value, slope;
  };
  Factor factor(int axis, int index) const {
    return {PointIndexValueFunction::factor(axis, index),
            basisDerivativeTable[this->sampleOffset[axis] + index]};
  }
  // The product rule: each partial derivative swaps the value on its own axis for the slope there.
  // With values 2, 3, 4, an x slope of 1 and coefficient 0.5, gradientSum.x grows by 3 * 1 * 4 *
  // 0.5 = 6.
  void add(Factor x, Factor y, Factor z, float coefficient) {
    PointIndexValueFunction::add(x.value, y.value, z.value, coefficient);
    gradientSum.x += y.value * x.slope * z.value * coefficient;
    gradientSum.y += y.slope * x.value * z.value * coefficient;
    gradientSum.z += y.value * x.value * z.slope * coefficient;
  }
};

// One summation gives both results. The gradient is not scaled to unit length, and GetRoot depends
// on its true size for the slopes along an edge.
template <int Degree>
void Octree<Degree>::getCornerValueAndNormal(const TreeNode* node, int corner, float& value,
                                             Point3D<float>& gradient) {
  const auto sum = sumAtCorner<PointIndexValueAndNormalFunction>(node, corner);
  value = sum.value();
  gradient = sum.gradientSum;
}

// Evaluates a corner on its first request and answers later ones from the table, which pays off
// because adjoining leaves share corners. CornerIndex also fills `point`, so it has to run before
// the lambda that may read it.
template <int Degree>
CornerSample Octree<Degree>::cornerSample(const TreeNode* leaf, int corner,
                                          CornerSampleTable& cornerSamples) {
  int point[3];
  const std::int64_t key = VertexData::CornerIndex(leaf, corner, functionData.basisDepth, point);
  return cornerSamples.findOrAdd(key, [&] {
    if (needsTraversal()) {
      const auto sum = sumByTraversal<PointIndexValueAndNormalFunction>(point);
      return CornerSample{sum.value(), sum.gradientSum};
    }
    CornerSample sample;
    getCornerValueAndNormal(leaf, corner, sample.value, sample.gradient);
    return sample;
  });
}

// Leaves `position` untouched and returns false if the leaf's case shows no crossing on the edge.
template <int Degree>
bool Octree<Degree>::GetRoot(const RootInfo& info, float isoLevel, Point3D<float>& position,
                             CornerSampleTable& cornerSamples, bool fitQuadratic) {
  if (!NodeEdge{info.leaf, info.leafEdge}.isCrossed()) return false;
  int c1 = 0, c2 = 0, along = 0, i = 0, j = 0;
  Cube::EdgeCorners(info.leafEdge, c1, c2);
  Cube::FactorEdgeIndex(info.leafEdge, along, i, j);
  Point3D<float> center;
  float width = 0;
  info.leaf->centerAndWidth(center, width);

  const CornerSample start = cornerSample(info.leaf, c1, cornerSamples);
  const CornerSample end = cornerSample(info.leaf, c2, cornerSamples);
  // Multiplying by the width turns slopes in space into slopes over t: a gradient of 8 on an edge
  // of length 0.25 becomes 2.
  const EdgeProfile profile{start.value, end.value, start.gradient[along] * width,
                            end.gradient[along] * width};
  const float t =
      fitQuadratic ? profile.quadraticCrossing(isoLevel) : profile.linearCrossing(isoLevel);
  for (int axis = 0; axis < 3; ++axis) {
    // The ends differ only on the axis `along`, so c1 supplies the other two coordinates as 0 or
    // 1. With center 0.5, width 0.25 and t = 0.4, the coordinate along the edge is 0.375 + 0.1 =
    // 0.475.
    const float fraction = axis == along ? t : static_cast<float>(Cube::CornerBit(c1, axis));
    position[axis] = center[axis] - width / 2 + fraction * width;
  }
  return true;
}

template <int Degree>
bool Octree<Degree>::GetRoot(const RootInfo& info, float isoLevel, int /*unused*/,
                             Point3D<float>& position, CornerSampleTable& cornerSamples,
                             Point3D<float>* /*unused*/, bool fitQuadratic) {
  return MarchingCubes::HasRoots(caseOf(info.leaf)) &&
         GetRoot(info, isoLevel, position, cornerSamples, fitQuadratic);
}

// For a root that GetRootIndex has found, and which therefore has a position.
template <int Degree>
Point3D<float> Octree<Degree>::rootPosition(const RootInfo& info, float isoLevel,
                                            CornerSampleTable& cornerSamples, bool fitQuadratic) {
  Point3D<float> position;
  GetRoot(info, isoLevel, functionData.basisDepth, position, cornerSamples, nullptr, fitQuadratic);
  return position;
}

// Returns whether the root was new.
template <int Degree>
bool Octree<Degree>::placeInCore(const RootInfo& info, float isoLevel, RootTable& sharedRoots,
                                 CornerSampleTable& sharedCornerSamples, CoredMeshData* mesh,
                                 bool fitQuadratic) {
  if (sharedRoots.find(info.rootKey)) return false;
  PointList& points = mesh->inCorePointList;
  // The index is taken before the point is appended, so that it is the place the point is about to
  // fill. Swapping the two steps would make it one too high.
  sharedRoots.add(info.rootKey, static_cast<int>(points.size()));
  points.push_back(rootPosition(info, isoLevel, sharedCornerSamples, fitQuadratic));
  return true;
}

// Gives each root of the node a mesh point unless its key already has one, and returns how many
// were new. Without blockRoots all of them go in core. With it, only roots on block faces do, and
// the others go to the block's own tables, so blockCornerSamples and blockRootPositions must then
// be non-null as well.
template <int Degree>
int Octree<Degree>::SetMCRootPositions(TreeNode* node, int extractionBlockDepth, float isoLevel,
                                       RootTable& sharedRoots, RootTable* blockRoots,
                                       CornerSampleTable& sharedCornerSamples,
                                       CornerSampleTable* blockCornerSamples,
                                       PointList* blockRootPositions, CoredMeshData* mesh,
                                       bool fitQuadratic) {
  if (!MarchingCubes::HasRoots(caseOf(node))) return 0;
  int count = 0;
  forEachCubeEdge([&](int axis, int i, int j) {
    RootInfo info;
    // Leaves the lambda, so only this edge is skipped. The key found may belong to a finer edge of
    // a neighbour, which lets both sides arrive at the same entry.
    if (!GetRootIndex(node, Cube::EdgeIndex(axis, i, j), functionData.basisDepth, info)) return;
    if (!blockRoots || IsBoundaryEdge(node, axis, i, j, extractionBlockDepth)) {
      if (placeInCore(info, isoLevel, sharedRoots, sharedCornerSamples, mesh, fitQuadratic)) {
        ++count;
      }
    } else if (!blockRoots->find(info.rootKey)) {
      blockRootPositions->push_back(
          rootPosition(info, isoLevel, *blockCornerSamples, fitQuadratic));
      // The table keeps the index that the mesh returns, not the place in blockRootPositions.
      blockRoots->add(info.rootKey, mesh->addOutOfCorePoint(blockRootPositions->back()));
      ++count;
    }
  });
  return count;
}

// Places in core just the roots on block faces, across the whole tree, and returns how many were
// new. Roots already in sharedRoots are neither added nor counted again.
template <int Degree>
int Octree<Degree>::SetBoundaryMCRootPositions(int extractionBlockDepth, float isoLevel,
                                               RootTable& sharedRoots,
                                               CornerSampleTable& sharedCornerSamples,
                                               CoredMeshData* mesh, bool fitQuadratic) {
  int count = 0;
  // The loop has no step of its own because each path through the body picks the next node.
  for (TreeNode* node = root.nextLeaf(nullptr); node;) {
    if (!MarchingCubes::HasRoots(caseOf(node))) {
      node = root.nextLeaf(node);
      continue;
    }
    bool touchesBoundary = false;
    forEachCubeEdge([&](int axis, int i, int j) {
      if (!IsBoundaryEdge(node, axis, i, j, extractionBlockDepth)) return;
      // Set before the search for a root, because even an edge without one shows that the node
      // touches a block face and that the walk must not pass over what lies below it.
      touchesBoundary = true;
      RootInfo info;
      if (!GetRootIndex(node, Cube::EdgeIndex(axis, i, j), functionData.basisDepth, info)) return;
      if (placeInCore(info, isoLevel, sharedRoots, sharedCornerSamples, mesh, fitQuadratic)) {
        ++count;
      }
    });
    // A node that keeps clear of the blocks' faces has no descendant that touches them.
    node = touchesBoundary ? root.nextLeaf(node) : root.nextBranch(node);
  }
  return count;
}
