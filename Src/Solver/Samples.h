// From the sample file to a tree of splatted normals.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "Report.h"
#include "Solver/Octree.h"
#include "Solver/SampleFile.h"
#include "Solver/Splatting.h"

/// Centres a cube on the samples' bounding box, `scale` times as long as its longest side.
inline void fitBoundingCube(SampleFile& file, float scale, Point3D<float>& cubeOrigin,
                            float& cubeSize) {
  // The box starts inside out, so the first sample sets both corners.
  Point3D<float> low{INFINITY, INFINITY, INFINITY};
  Point3D<float> high = low * -1;
  long long count = 0;
  file.forEachSample([&](const Sample& sample) {
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], sample.position[axis]);
      high[axis] = std::max(high[axis], sample.position[axis]);
    }
    ++count;
  });
  file.reportOmissions();
  DumpOutput("Samples: %lld\n", count);
  // Without samples the box is still inside out, so the caller's cubeOrigin and cubeSize stay as
  // they were.
  if (count == 0) return;

  const Point3D<float> extent = high - low;
  cubeSize = std::max({extent.x, extent.y, extent.z}) * scale;
  // For x from 0 to 4 as the longest side and a scale of 1.25, cubeSize is 5 and the origin's x is
  // 2 - 2.5 = -0.5.
  cubeOrigin = (low + high) * 0.5F - Point3D<float>{cubeSize, cubeSize, cubeSize} * 0.5F;
}

/// Calls visit(position, normal) for the samples within the cube, mapped into the unit cube.
template <class Visit>
void forEachSampleInCube(SampleFile& file, const Point3D<float>& cubeOrigin, float cubeSize,
                         Visit visit) {
  const auto inUnitRange = [](float t) { return 0 <= t && t <= 1; };  // false for NaN
  file.forEachSample([&](const Sample& sample) {
    // A scale below 1 leaves some samples outside the cube. If all samples share one position,
    // cubeSize is 0 and 0 times infinity gives NaN, so none is visited.
    const Point3D<float> p = (sample.position - cubeOrigin) * (1 / cubeSize);
    if (inUnitRange(p.x) && inUnitRange(p.y) && inUnitRange(p.z)) visit(p, sample.normal);
  });
}

template <int Degree>
void Octree<Degree>::setFunctionData(const PPolynomial<Degree>& F, int depth, int normKind,
                                     float smoothing) {
  // The radius is taken from where the first piece starts. Subtracting a small EPSILON makes a
  // whole number round down: a radius of 1.5 gives a width of 3, not 4.
  supportRadius = static_cast<float>(std::abs(F.pieces.front().startPosition));
  supportWidth = static_cast<int>(2 * (supportRadius + 0.5 - EPSILON));
  if (smoothing > 0) normalSmoothing = smoothing;
  functionData.set(depth, F, normKind, true);
}

// Reads the file two or three times: for the cube, for densities if kernelDepth is positive, and
// for normals. The order matters, because the later passes map positions through the cube, and the
// weights looked up while splatting need the densities of the whole file.
template <int Degree>
int Octree<Degree>::setTree(const char* inputPath, int depth, bool binary, int kernelDepth,
                            float samplesPerNode, float scale, Point3D<float>& cubeOrigin,
                            float& cubeSize, bool resetSamples, bool confidence) {
  TreeNodeData::UseIndex = true;
  root.payload = {};  // it may have been constructed in the other mode, after an extraction
  splatNeighborKey.set(depth);
  SampleFile file(inputPath, binary);

  DumpOutput("Setting bounding box\n");
  fitBoundingCube(file, scale, cubeOrigin, cubeSize);

  if (kernelDepth > 0) {
    DumpOutput("Setting sample weights\n");
    forEachSampleInCube(file, cubeOrigin, cubeSize, [&](const auto& position, const auto& normal) {
      // Without confidence each sample counts as 1, even one whose normal is too short to be
      // splatted below.
      addDensity(position, confidence ? static_cast<float>(Length(normal)) : 1, kernelDepth);
    });
  }

  DumpOutput("Adding Points and Normals\n");
  sampleNormals = std::make_unique<PointList>();
  // Without a density pass there is nothing to adapt to, so a kernelDepth of 0 leads to the fixed
  // depth.
  const bool adaptive = resetSamples && samplesPerNode > 0 && kernelDepth > 0;
  forEachSampleInCube(file, cubeOrigin, cubeSize, [&](const auto& position, Point3D<float> normal) {
    const auto length = static_cast<float>(Length(normal));
    // Such a normal has no usable direction, and leaving here also keeps the division below away
    // from zero.
    if (length < EPSILON) return;
    if (!confidence) normal = normal * (1 / length);
    // The factor is 2 to the power depth + 1, so 512 at depth 8. With confidence it multiplies the
    // original length, otherwise a unit normal.
    normal = normal * static_cast<float>(2 << depth);
    if (adaptive) {
      NonLinearSplatOrientedPoint(position, normal, kernelDepth, samplesPerNode, 1, depth);
    } else {
      splatAtFixedDepth(position, normal, kernelDepth, depth);
    }
  });

  DumpOutput("Memory Usage: %.3f MB\n", MemoryUsage());
  return 0;
}

template <int Degree>
void Octree<Degree>::addDensity(const Point3D<float>& position, float weight, int kernelDepth) {
  // Updates one node per level from the root to kernelDepth, both included. Reaching that depth is
  // the only way out, so kernelDepth must not be negative.
  for (TreeNode* node = &root;; node = childContaining(node, position)) {
    NonLinearUpdateWeightContribution(node, position, weight);
    if (node->depth == kernelDepth) return;
  }
}

template <int Degree>
void Octree<Degree>::splatAtFixedDepth(const Point3D<float>& position, Point3D<float> normal,
                                       int kernelDepth, int depth) {
  // The second descent starts where the weight was looked up, so the upper levels are not walked
  // twice. With a kernelDepth of 0 the normal stays unweighted.
  TreeNode* node = &root;
  if (kernelDepth > 0) {
    node = nodeContaining(node, position, kernelDepth);
    normal = normal * NonLinearGetSampleWeight(node, position);
  }
  NonLinearSplatOrientedPoint(nodeContaining(node, position, depth), position, normal);
}
