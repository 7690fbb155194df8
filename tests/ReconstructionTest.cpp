// Whole reconstructions, judged by the mathematics of their meshes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <numbers>

#include "support/Mesh.h"
#include "support/Octrees.h"
#include "support/PlyFiles.h"
#include "support/Program.h"

namespace {

using std::numbers::pi;

constexpr double SPHERE_VOLUME = 4 * pi / 3;
constexpr double TORUS_VOLUME = 2 * pi * pi * TUBE_RADIUS * TUBE_RADIUS;

// A closed surface with h handles has the Euler characteristic 2 - 2h: 2 for a sphere, 0 for a
// torus. A stray sphere-like piece leaves no edge open but adds 2, and so still shows. The
// tolerance is a fraction of the volume.
void expectClosed(const Mesh& mesh, int handles, double volume, double tolerance) {
  EXPECT_EQ(mesh.openEdges().size(), 0U);
  EXPECT_EQ(mesh.eulerCharacteristic(), 2 - 2 * handles);
  EXPECT_NEAR(mesh.volume(), volume, tolerance * volume);
}

struct Reconstruction : testing::Test {
  TempFolder folder;
  const std::string in = folder / "cloud";
  const std::string out = folder / "mesh.ply";
  std::string report;

  /// Runs the real program, which must succeed without a word.
  Mesh reconstruct(const Cloud& cloud, const std::string& options) {
    // The form of the cloud has to follow the option, or the program would take text for binary.
    writeCloud(in, cloud, options.find("--binary") != std::string::npos);
    const Outcome run = runProgram(in, out, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    report = run.out;
    if (options.find("--verbose") == std::string::npos) {
      EXPECT_EQ(report, "");
    }
    return Mesh::read(out);
  }
};

TEST_F(Reconstruction, MatchesTheFiguresOfAnIndependentCalculation) {
  struct Case {
    Cloud cloud;
    const char* options;
    double isoValue;
    int lastNodes, vertices, handles;
    double rms;
  };
  const Case cases[] = {
      {sphereCloud(20000), "--depth 6", -638.683, 61817, 12366, 0, 0.00050},
      {sphereCloud(20000), "--depth 6 --noResetSamples --noClipTree --refine 1 --isoDivide 0",
       -0.319149, 76337, 12366, 0, 0.00067},
      {torusCloud(100000, 0.01, 0.3),
       "--binary --depth 7 --solverDivide 4 --isoDivide 3 --samplesPerNode 4 --confidence",
       -2706.20, 150489, 28726, 1, 0.00084}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Mesh mesh = reconstruct(c.cloud, std::string("--verbose ") + c.options);
    expectClosed(mesh, c.handles, c.handles == 0 ? SPHERE_VOLUME : TORUS_VOLUME, 1e-3);
    // The label is 12 characters long and has a slash of its own, so it is cut off first; the
    // number after the next slash is then the node count. rfind picks the last tree size reported.
    const std::string lastNodeLine = report.substr(report.rfind("Leaves/Nodes") + 12);
    EXPECT_NEAR(numbersAfter(lastNodeLine, "/").at(0), c.lastNodes, 1e-3 * c.lastNodes);
    // The expected values are negative, so a tolerance of 1e-3 times one would be negative too.
    // The ratio avoids that.
    EXPECT_NEAR(numbersAfter(report, "Iso-Value:").at(0) / c.isoValue, 1, 1e-3);
    EXPECT_NEAR(mesh.vertices.size(), c.vertices, 1e-3 * c.vertices);
    EXPECT_NEAR(mesh.rms(c.handles == 0 ? distanceToSphere : distanceToTorus), c.rms, 0.05 * c.rms);
  }
}

// Coarse nodes in the empty space beside these faces have functions that reach the samples.
TEST_F(Reconstruction, ABoxHasNoPhantomSurfaces) {
  const Mesh mesh =
      reconstruct(boxCloud(50000), "--binary --depth 7 --scale 1.22 --noResetSamples");
  expectClosed(mesh, 0, BOX_EDGES.x * BOX_EDGES.y * BOX_EDGES.z, 0.01);
  EXPECT_NEAR(mesh.rms(distanceToBox), 0.00182, 0.05 * 0.00182);
}

TEST_F(Reconstruction, ARoughTorusHasNoHolesAtTheFacesOfBlocks) {
  expectClosed(reconstruct(torusCloud(3000, 0.1, 2), "--depth 7 --isoDivide 2"), 1, TORUS_VOLUME,
               0.05);
}

TEST_F(Reconstruction, AFlatScanOnAGridPlaneIsOneDisc) {
  const Mesh mesh = reconstruct(planeCloud(5000), "--depth 6 --isoDivide 2");
  // A disc has a rim, so open edges are expected here and expectClosed cannot be used. The scan
  // lies in the plane z = 0, which makes z the distance to it.
  EXPECT_EQ(mesh.eulerCharacteristic(), 1);
  EXPECT_LT(mesh.rms([](const Point3D<float>& p) -> double { return p.z; }), 1e-5);
}

TEST_F(Reconstruction, BlocksMayLieDeeperThanTheTree) {
  expectClosed(reconstruct(sphereCloud(100), "--depth 10 --isoDivide 1"), 0, SPHERE_VOLUME, 0.15);
}

// Refinement spreads from the dense pole over the whole sphere, one leaf after the other.
TEST_F(Reconstruction, ALongChainOfSplitsNeedsNoDeepStack) {
  writeCloud(in, unevenSphereCloud(3000), false);
  // The shell takes the argument after the script as $0, so the second sh fills that place and
  // "$@" starts with the program. The stack limit of 128 KiB is set in the shell and survives
  // exec.
  const Words smallStack = {"sh", "-c", "ulimit -s 128 && exec \"$@\"", "sh"};
  const Words options = {"--in", in, "--out", out, "--depth", "6", "--isoDivide", "1"};
  ASSERT_EQ(runCommand(smallStack + programCommand() + options).status, 0);
  expectClosed(Mesh::read(out), 0, SPHERE_VOLUME, 0.2);
}

TEST_F(Reconstruction, RepeatsByteForByteAndReadsBack) {
  const char* options = "--depth 5 --solverDivide 3 --isoDivide 2";
  const Mesh mesh = reconstruct(unevenSphereCloud(2000), options);
  EXPECT_EQ(reconstruct(unevenSphereCloud(2000), options).body, mesh.body);

  const PlyModel model(out);
  // Equal bodies would prove little if both meshes were empty.
  ASSERT_GT(mesh.faces.size(), 1000U);
  model.write(folder / "copy", PLY_FILE_BINARY_NATIVE);
  EXPECT_EQ(Mesh::read(folder / "copy.ply").body, mesh.body);
}

#ifdef VARNHOLT_HOST_PROGRAM
TEST_F(Reconstruction, The32BitBuildGivesTheMeshOfThe64BitBuild) {
  const std::string options = "--depth 6 --solverDivide 4 --isoDivide 3";
  const Mesh mesh = reconstruct(torusCloud(8000, 0.01, 0.3), options);
  // The other program reads the cloud that reconstruct left in the folder and overwrites out; mesh
  // is already in memory.
  ASSERT_EQ(
      runCommand(Words{VARNHOLT_HOST_PROGRAM, "--in", in, "--out", out} + split(options)).status,
      0);
  const Mesh host = Mesh::read(out);
  // This must stop the test on failure, because the loop indexes both lists by the same number.
  ASSERT_EQ(mesh.vertices.size(), host.vertices.size());
  EXPECT_EQ(mesh.faces.size(), host.faces.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    ASSERT_LT(Length(mesh.vertices[i] - host.vertices[i]), 1e-5);
  }
}
#endif

/// The phases of a run, in this process. The mesh stays in the unit cube.
template <int Degree>
Mesh runPhases(TestOctree<Degree>& tree, const Cloud& cloud, int isoDivide) {
  // The phases come in the order of the program's verbose report: read, clip, finalize, weights,
  // finalize again, solve, then the average as iso-value and the triangles. Each works on what the
  // earlier ones left in the tree, so the order must be kept.
  tree.read(cloud, tree.depth() - 2);
  tree.ClipTree();
  tree.finalize1(3);
  tree.SetLaplacianWeights();
  tree.finalize2(3);
  tree.LaplacianMatrixIteration(3);
  CoredVectorMeshData data;
  tree.GetMCIsoTriangles(tree.GetIsoValue(), isoDivide, &data, 0, true);
  return Mesh::from(data);
}

// Pre-validation opens a block of nodes, and the second tree starts on what is left of it.
TEST(OneProcess, ASecondReconstructionEqualsTheFirst) {
  // The tree is destroyed at the end of each call, so the second run meets the allocator as the
  // first one left it.
  const auto run = [] {
    TestOctree<2> tree(6);
    return runPhases(tree, unevenSphereCloud(3000), 1);
  };
  TreeNode::SetAllocator(4096);
  const Mesh first = run();
  const Mesh second = run();
  // The setting is static and would reach later tests in this process. By now both trees are gone.
  TreeNode::SetAllocator(0);
  ASSERT_GT(first.faces.size(), 1000U);
  EXPECT_TRUE(second.vertices == first.vertices);
  EXPECT_TRUE(second.faces == first.faces);
}

template <int Degree>
void expectSphereAtDegree() {
  SCOPED_TRACE(Degree);
  TestOctree<Degree> tree(4);
  const Mesh mesh = runPhases(tree, sphereCloud(1500), 2);
  EXPECT_EQ(tree.supportWidth, Degree + 1);
  // In the unit cube lengths are divided by cubeSize, so the volume is divided by its third power.
  expectClosed(mesh, 0, SPHERE_VOLUME / std::pow(tree.cubeSize, 3), 0.05);
}

TEST(Degrees, OneToFiveAllGiveASphere) {
  // The degree is a template argument, so a pack takes the place of a loop: Lower runs from 0 to 4
  // and the degree from 1 to 5.
  []<int... Lower>(std::integer_sequence<int, Lower...>) {
    (expectSphereAtDegree<Lower + 1>(), ...);
  }
  (std::make_integer_sequence<int, 5>());
}

/// Small awkward clouds through mixed options; the parameter is the seed.
struct Sweep : Reconstruction, testing::WithParamInterface<int> {
  // Cloud, scale and options draw from this one generator in a fixed order, so a seed stands for
  // one case. An added draw shifts those after it.
  std::mt19937 random{static_cast<unsigned>(GetParam())};

  template <class T>
  T oneOf(std::initializer_list<T> choices) {
    // A value listed twice is twice as likely. The list must not be empty, or the remainder would
    // divide by zero.
    return choices.begin()[random() % choices.size()];
  }

  Cloud awkwardCloud() {
    const int count = 200 + static_cast<int>(random() % 800);
    // The 60 seeds give ten clouds of each kind. Kind 2 is the sparse one, with 10 to 49 samples.
    const int kind = GetParam() % 6;
    if (kind == 0) return torusCloud(count, 0.1, 2);
    if (kind == 1) return unevenSphereCloud(count);
    if (kind == 2) return torusCloud(count / 20);
    if (kind == 3) return planeCloud(count);
    Cloud cloud = torusCloud(count, 0.03, 0.5);
    // Kind 4 fills the cloud with copies of its first 60 samples; those are assigned to
    // themselves, so the sources stay intact. Kind 5 moves it to where floats near 30000 are about
    // 0.002 apart, coarse for a torus of this size.
    for (int i = 0; i < count; ++i) {
      if (kind == 4) cloud[i] = cloud[i % 60];
      if (kind == 5) cloud[i].position = cloud[i].position + Point3D<float>{3e4, -5e3, 100};
    }
    return cloud;
  }

  std::string mixedOptions() {
    std::string options;
    // Repeated values weigh more here too: --isoDivide is 0 one time in three. It can also be 8,
    // beyond the greatest depth of 6.
    for (const auto& [name, values] : {std::pair{" --depth ", "3 4 5 6"},
                                       {" --isoDivide ", "0 0 1 2 3 8"},
                                       {" --solverDivide ", "0 3 4"},
                                       {" --refine ", "-1 1 2 3"},
                                       {" --samplesPerNode ", "0 1 1 3"}}) {
      const Words choices = split(values);
      options += name + choices[random() % choices.size()];
    }
    for (const char* flag : {" --binary", " --confidence", " --noClipTree", " --noResetSamples"}) {
      if (random() % 3 == 0) options += flag;
    }
    return options;
  }
};

/// How far inside the cloud's bounding cube a point lies, in units of that point's rounding.
auto insetInCubeOf(const Cloud& cloud, double scale) {
  Point3D<double> center;
  double radius = 0;
  // The cube shares its centre with the bounding box, and its half edge is the largest half extent
  // of the three axes times scale.
  for (int a = 0; a < 3; ++a) {
    const auto byAxis = [a](const Sample& s, const Sample& t) {
      return s.position[a] < t.position[a];
    };
    const auto [low, high] = std::minmax_element(cloud.begin(), cloud.end(), byAxis);
    center[a] = (double{low->position[a]} + high->position[a]) / 2;
    radius = std::max(radius, (high->position[a] - center[a]) * scale);
  }
  // The inset is 0 on a face, positive inside and negative outside, and the nearest face decides.
  // With a centre coordinate of 30000 one unit is about 0.0036. A NaN could get lost in std::min,
  // so a point that is not finite gets minus infinity, which fails the test.
  return [=](const Point3D<float>& p) {
    const auto inset = [&](int a) {
      return (radius - std::abs(p[a] - center[a])) /
             (FLT_EPSILON * (std::abs(center[a]) + 2 * radius));
    };
    return std::isfinite(Length(p)) ? std::min({inset(0), inset(1), inset(2)}) : -HUGE_VAL;
  };
}

TEST_P(Sweep, TheMeshStaysInTheCubeAndIsOpenOnlyAtItsFaces) {
  const Cloud cloud = awkwardCloud();
  const double scale = oneOf({1.0, 1.25, 1.25, 2.0});
  const std::string options = mixedOptions() + " --scale " + std::to_string(scale);
  SCOPED_TRACE(options);
  const Mesh mesh = reconstruct(cloud, options);
  const auto inset = insetInCubeOf(cloud, scale);
  for (const Point3D<float>& p : mesh.vertices) ASSERT_GT(inset(p), -2);
  // The surface may be open only where it runs out of the cube. Taking the larger inset demands
  // that both ends of the edge lie at a face, within two units of rounding.
  for (const auto& [a, b] : mesh.openEdges()) {
    ASSERT_LT(std::max(inset(mesh.vertices[a]), inset(mesh.vertices[b])), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Sweep, testing::Range(0, 60));

}  // namespace
