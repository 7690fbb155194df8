// Spreading a sample over the nodes around it: first as density, then as a normal.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "Solver/Octree.h"

/// The child of `node` in whose octant `position` lies. A leaf is split first.
inline TreeNode* childContaining(TreeNode* node, const Point3D<float>& position) {
  if (!node->children) node->initChildren();
  Point3D<float> center;
  float width = 0;
  node->centerAndWidth(center, width);
  return &node->children[TreeNode::CornerIndex(center, position)];
}

/// The node of that depth on the path of `position`, which passes through `node`.
inline TreeNode* nodeContaining(TreeNode* node, const Point3D<float>& position, int depth) {
  while (node->depth > depth) node = node->parent;
  while (node->depth < depth) node = childContaining(node, position);
  return node;
}

/// The quadratic B-splines of a cell's lower neighbour, the cell and its upper neighbour at a
/// coordinate within the cell. They add up to 1.
inline std::array<double, 3> splineWeights(double center, double width, double coordinate) {
  const double t = (center - coordinate) / width;
  const double u = t - 1;
  const double lower = 1.125 + 1.5 * u + 0.5 * u * u;
  const double own = 0.75 - t * t;
  return {lower, own, 1 - lower - own};
}

// Calls visit(payload, weight) for the nodes around `node` that lie within the unit cube.
template <int Degree>
template <class Visit>
void Octree<Degree>::forEachSplatTarget(TreeNode* node, const Point3D<float>& position,
                                        Visit visit) {
  const TreeNode::Neighbors& neighbors = splatNeighborKey.setNeighbors(node);
  Point3D<float> center;
  float width = 0;
  node->centerAndWidth(center, width);
  const auto x = splineWeights(center.x, width, position.x);
  const auto y = splineWeights(center.y, width, position.y);
  const auto z = splineWeights(center.z, width, position.z);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) {
        if (TreeNode* target = neighbors.slots[i][j][k]) visit(target->payload, y[j] * x[i] * z[k]);
      }
    }
  }
}

template <int Degree>
void Octree<Degree>::NonLinearUpdateWeightContribution(TreeNode* node,
                                                       const Point3D<float>& position,
                                                       float weight) {
  forEachSplatTarget(node, position, [weight](TreeNodeData& target, double share) {
    target.sampleDensity += static_cast<float>(share * weight);
  });
}

template <int Degree>
float Octree<Degree>::NonLinearGetSampleWeight(TreeNode* node, const Point3D<float>& position) {
  float density = 0;
  forEachSplatTarget(node, position, [&density](const TreeNodeData& target, double share) {
    density += static_cast<float>(share * target.sampleDensity);
  });
  return 1 / density;
}

template <int Degree>
void Octree<Degree>::NonLinearGetSampleDepthAndWeight(TreeNode* node,
                                                      const Point3D<float>& position,
                                                      float samplesPerNode, float& depth,
                                                      float& weight) {
  const float target = samplesPerNode + 1;
  float density = 1 / NonLinearGetSampleWeight(node, position);
  // Samples lie on a surface, so one level finer a node holds a quarter as many. Where the levels
  // on both sides of the target have been measured, their own ratio serves instead.
  double ratioPerLevel = 4;
  while (density < target && node->parent) {
    const float finer = density;
    node = node->parent;
    density = 1 / NonLinearGetSampleWeight(node, position);
    ratioPerLevel = double{density} / finer;
  }
  // Equal densities give no direction to extrapolate in.
  const double levels =
      ratioPerLevel == 1 ? 0 : std::log(double{density} / target) / std::log(ratioPerLevel);
  depth = static_cast<float>(node->depth + levels);
  weight = static_cast<float>(std::pow(4.0, -double{depth}));
}

template <int Degree>
void Octree<Degree>::NonLinearSplatOrientedPoint(TreeNode* node, const Point3D<float>& position,
                                                 const Point3D<float>& normal) {
  PointList& normals = *sampleNormals;
  forEachSplatTarget(node, position, [&normals, normal](TreeNodeData& target, double share) {
    if (target.indexOrCase < 0) {
      target.indexOrCase = static_cast<int>(normals.size());
      normals.emplace_back();
    }
    Point3D<float>& sum = normals[target.indexOrCase];
    for (int axis = 0; axis < 3; ++axis) sum[axis] += static_cast<float>(share * normal[axis]);
  });
}

template <int Degree>
void Octree<Degree>::NonLinearSplatOrientedPoint(const Point3D<float>& position,
                                                 const Point3D<float>& normal, int kernelDepth,
                                                 float samplesPerNode, int minDepth, int maxDepth) {
  TreeNode* node = &root;
  for (; node->depth < kernelDepth; node = childContaining(node, position)) {
    if (!node->children) {
      std::puts("Octree<Degree>::NonLinearSplatOrientedPoint error");
      return;
    }
  }

  float depth = 0;
  float weight = 0;
  NonLinearGetSampleDepthAndWeight(node, position, samplesPerNode, depth, weight);
  depth = std::max(depth, static_cast<float>(minDepth));
  if (!(depth <= static_cast<float>(maxDepth))) depth = static_cast<float>(maxDepth);  // NaN too

  const auto splatShare = [&](TreeNode* target, double share) {
    const auto inverseVolume = static_cast<float>(std::int64_t{1} << 3 * target->depth);
    NonLinearSplatOrientedPoint(target, position,
                                normal * weight * inverseVolume * static_cast<float>(share));
  };
  const int top = static_cast<int>(std::ceil(depth));
  const double finerShare = 1 - (top - double{depth});
  node = nodeContaining(node, position, top);
  splatShare(node, finerShare);
  if (std::abs(1 - finerShare) > EPSILON) splatShare(node->parent, 1 - finerShare);
}
