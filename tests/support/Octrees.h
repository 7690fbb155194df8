// Octrees at the stages of a run, for tests that look inside one.
#pragma once

#include <cmath>
#include <random>

#include "Solver/Octree.h"
#include "support/Files.h"
#include "support/Shapes.h"
#include "support/Trees.h"

template <int Degree>
struct TestOctree : Octree<Degree> {
  Point3D<float> cubeOrigin;
  float cubeSize = 1;

  /// A bare root with its basis set up, and no normals yet.
  explicit TestOctree(int depth) {
    TreeNodeData::UseIndex = true;
    this->root.payload = {};
    this->setFunctionData(PPolynomial<Degree>::GaussianApproximation(0.5), depth, 0,
                          std::ldexp(1.0F, -depth));
    this->splatNeighborKey.set(depth);
    this->sampleNormals = std::make_unique<PointList>();
  }

  int depth() const { return this->functionData.basisDepth; }

  void read(const Cloud& cloud, int kernelDepth, float scale = 1.25F, bool confidence = false) {
    const TempFolder folder;
    writeCloud(folder / "cloud", cloud, true);
    this->setTree((folder / "cloud").c_str(), depth(), true, kernelDepth, 1, scale, cubeOrigin,
                  cubeSize, true, confidence);
  }

  void giveNormal(TreeNode* node, const Point3D<float>& normal) {
    node->payload.indexOrCase = static_cast<int>(this->sampleNormals->size());
    this->sampleNormals->push_back(normal);
  }

  /// A random tree with a random function on it, ready for evaluation.
  void growRandomFunction(std::mt19937& random) {
    growRandomTree(this->root, depth(), random);
    for (TreeNode* node : allNodes(this->root)) node->payload.coefficient = randomUnit(random);
    this->GetIsoValue();
  }

  /// The function at a point of the unit cube, from every node and without the tables.
  double bruteForceValue(const Point3D<double>& p) {
    double sum = 0;
    for (const TreeNode* node : allNodes(this->root)) {
      const auto on = [&](int a) {
        return this->functionData.basisFunctions[node->offsets[a]](p[a]);
      };
      sum += node->payload.coefficient * on(0) * on(1) * on(2);
    }
    return sum;
  }
};

/// The point of the node's cell at these fractions of its width.
inline Point3D<double> pointIn(const TreeNode* node, double x, double y, double z) {
  const Point3D<double> cell{node->position(0) + x, node->position(1) + y, node->position(2) + z};
  return cell * std::ldexp(1.0, -node->depth);
}

inline Point3D<double> cornerOf(const TreeNode* node, int corner) {
  return pointIn(node, corner & 1, corner >> 1 & 1, corner >> 2);
}
