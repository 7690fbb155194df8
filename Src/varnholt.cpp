// The program: its options, and the phases of a run in their order.

#include <array>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "CmdLineParser.h"
#include "Failure.h"
#include "Geometry.h"
#include "Report.h"
#include "Solver/Octree.h"
#include "Time.h"
#include "Tree/VertexData.h"
#include "ply.h"

namespace {

void ShowUsage(const char* programName) {
  std::printf("Usage: %s\n", programName);
  std::fputs(
      "\t--in  <input points>\n"
      "\t--out <ouput triangle mesh>\n"
      "\t[--depth <maximum reconstruction depth>]\n"
      "\t\t Running at depth d corresponds to solving on a 2^d x 2^d x 2^d\n"
      "\t\t voxel grid.\n"
      "\t[--scale <scale factor>]\n"
      "\t\t Specifies the factor of the bounding cube that the input\n"
      "\t\t samples should fit into.\n"
      "\t[--binary]\n"
      "\t\t If this flag is enabled, the point set is read in in\n"
      "\t\t binary format.\n"
      "\t[--solverDivide <subdivision depth>]\n"
      "\t\t The depth at which a block Gauss-Seidel solver is used\n"
      "\t\t to solve the Laplacian.\n"
      "\t[--samplesPerNode <minimum number of samples per node>\n"
      "\t\t This parameter specifies the minimum number of points that\n"
      "\t\t should fall within an octree node.\n"
      "\t[--confidence]\n"
      "\t\t If this flag is enabled, the size of a sample's normals is\n"
      "\t\t used as a confidence value, affecting the sample's\n"
      "\t\t constribution to the reconstruction process.\n"
      "\t[--verbose]\n",
      stdout);
}

// The initial values hold for options that are not given. kernelDepth has none, because
// readSamples derives its default from the depth.
struct Options {
  cmdLineString in, out;
  cmdLineReadable binary, verbose, noResetSamples, noClipTree, confidence;
  cmdLineInt depth{8}, solverDivide{8}, isoDivide{8}, refine{3}, kernelDepth;
  cmdLineFloat samplesPerNode{1}, scale{1.25F};

  Options(int argc, char** argv) {
    // clang-format off
    constexpr std::array names = {
        "in", "depth", "out", "refine", "noResetSamples", "noClipTree", "binary",
        "solverDivide", "isoDivide", "scale", "verbose", "kernelDepth", "samplesPerNode",
        "confidence"};
    // Matched with names by position, so a new option needs an entry at the same place in both.
    // Too many entries here fail to compile, but a missing one leaves a null pointer at the end.
    const std::array<cmdLineReadable*, names.size()> values = {
        &in,  &depth,  &out,  &refine,  &noResetSamples,  &noClipTree,  &binary,
        &solverDivide,  &isoDivide,  &scale,  &verbose,  &kernelDepth,  &samplesPerNode,
        &confidence};
    // clang-format on
    cmdLineParse(argc - 1, argv + 1, names.data(), names.size(), values.data(), false);
  }
};

/// The lines that the output file repeats as comments: the banner, up to 13 options, 5 summaries.
struct RunReport {
  // The lines add up to 1 + 13 + 5 = 19, which leaves two slots free. Whoever adds a report line
  // must keep the sum within SLOTS, as nextLine asserts.
  static constexpr int SLOTS = 21;

  // The pointers lead into buffers of the same object, so a copied RunReport would still point
  // into the one it was copied from. Slots not yet handed out are null.
  std::array<char*, SLOTS> reportLines{};
  int reportLineCount = 0;

  /// The slot for the next call of DumpOutput2.
  char* nextLine() {
    assert(reportLineCount < SLOTS);
    reportLines[reportLineCount] = buffers[reportLineCount].data();
    return reportLines[reportLineCount++];
  }

  // Overload resolution picks the format by option type. A kind of option without an overload of
  // its own would land here and be echoed without its value.
  void echo(const char* name, const cmdLineReadable& flag) {
    // nextLine is called only for an option that was given, so the others take up no slot.
    if (flag.isSet) DumpOutput2(nextLine(), "\t--%s\n", name);
  }
  void echo(const char* name, const cmdLineString& option) {
    if (option.isSet) DumpOutput2(nextLine(), "\t--%s %s\n", name, option.optionValue.c_str());
  }
  void echo(const char* name, const cmdLineInt& option) {
    if (option.isSet) DumpOutput2(nextLine(), "\t--%s %d\n", name, option.optionValue);
  }
  void echo(const char* name, const cmdLineFloat& option) {
    if (option.isSet) DumpOutput2(nextLine(), "\t--%s %f\n", name, option.optionValue);
  }

 private:
  std::array<std::array<char, REPORT_LINE_SIZE>, SLOTS> buffers{};
};

// Echoes every option except verbose, in a fixed order that does not depend on the command line.
void echoOptions(const Options& options, RunReport& report) {
  report.echo("in", options.in);
  report.echo("out", options.out);
  report.echo("binary", options.binary);
  report.echo("depth", options.depth);
  report.echo("solverDivide", options.solverDivide);
  report.echo("isoDivide", options.isoDivide);
  report.echo("refine", options.refine);
  report.echo("scale", options.scale);
  report.echo("kernelDepth", options.kernelDepth);
  report.echo("samplesPerNode", options.samplesPerNode);
  report.echo("noResetSamples", options.noResetSamples);
  report.echo("noClipTree", options.noClipTree);
  report.echo("confidence", options.confidence);
}

void printMemory() {
  DumpOutput("Memory Usage: %.3f MB\n", static_cast<double>(VirtualMemorySize()) / BYTES_PER_MB);
}

// Counting walks the whole tree, so these two do it only for someone who is listening.
void printNodes(const TreeNode& root) {
  if (echoStdout) DumpOutput("Leaves/Nodes: %d/%d\n", root.leaves(), root.nodes());
}

void printTreeSize(const TreeNode& root) {
  // Counts the node objects alone, not anything they point to.
  constexpr double MB_PER_NODE = double{sizeof(TreeNode)} / BYTES_PER_MB;
  if (echoStdout) DumpOutput("   Tree Size: %.3f MB\n", root.nodes() * MB_PER_NODE);
}

/// What one reconstruction holds, and its phases with their report lines.
template <int Degree>
class Run {
 public:
  Run(const Options& options, RunReport& report) : options(options), report(report) {}

  void setUpBasis() {
    constexpr int NODES_PER_BLOCK = 4096;
    TreeNode::SetAllocator(NODES_PER_BLOCK);
    const double start = Time();
    const int depth = options.depth.optionValue;
    // The last argument is 2 to the power of -depth: 1/256 = 0.00390625 at the default depth of 8.
    tree.setFunctionData(PPolynomial<Degree>::GaussianApproximation(0.5), depth, 0,
                         std::ldexp(1.0F, -depth));
    DumpOutput("Function Data Set In: %lg\n", Time() - start);
    printMemory();
  }

  void readSamples() {
    const int depth = options.depth.optionValue;
    const int kernelDepth = options.kernelDepth.isSet ? options.kernelDepth.optionValue : depth - 2;
    // Only an explicit --kernelDepth can fail here, since the default lies two below the depth: 6
    // for a depth of 8. Equal depths are accepted.
    if (depth < kernelDepth) {
      Fail("KernelDepth can't be greater than Depth: %d <= %d", kernelDepth, depth);
    }
    const double start = Time();
    tree.setTree(options.in.optionValue.c_str(), depth, options.binary.isSet, kernelDepth,
                 options.samplesPerNode.optionValue, options.scale.optionValue, cubeOrigin,
                 cubeSize, !options.noResetSamples.isSet, options.confidence.isSet);
    summarize("Tree set in", start);
    printNodes(tree.root);
    printTreeSize(tree.root);
    printMemory();
  }

  void clipTree() {
    const double start = Time();
    tree.ClipTree();
    DumpOutput("Tree Clipped In: %lg\n", Time() - start);
    printNodes(tree.root);
    printTreeSize(tree.root);
  }

  void refineAroundNormals() { refine(1, &Octree<Degree>::finalize1); }

  void setRightHandSide() {
    // Clearing the peak makes the memory figure in the summary that of this phase alone.
    const double start = restartMeasuring();
    tree.SetLaplacianWeights();
    summarize("Laplacian Weights Set In", start);
    printMemory();
  }

  void refineAroundRightHandSide() { refine(2, &Octree<Degree>::finalize2); }

  void solve() {
    const double start = restartMeasuring();
    tree.LaplacianMatrixIteration(options.solverDivide.optionValue);
    summarize("Linear System Solved In", start);
    printMemory();
  }

  void chooseIsoValue() {
    const double start = restartMeasuring();
    isoValue = tree.GetIsoValue();
    // The benchmark finds its timings by labels such as this one, so a changed wording has to be
    // changed there too.
    DumpOutput("Got average in: %f\n", Time() - start);
    DumpOutput("Iso-Value: %e\n", isoValue);
    DumpOutput("Memory Usage: %.3f MB\n", Octree<Degree>::MemoryUsage());
  }

  void extractMesh() {
    // The peak is not cleared here, so the memory figure in this summary covers chooseIsoValue as
    // well.
    const double start = Time();
    // An isoDivide of 0 selects the overload that takes no subdivision depth.
    if (const int isoDivide = options.isoDivide.optionValue; isoDivide != 0) {
      tree.GetMCIsoTriangles(isoValue, isoDivide, &mesh, 0, true);
    } else {
      tree.GetMCIsoTriangles(isoValue, &mesh, 0, true);
    }
    summarize("Got Triangles in", start);
  }

  void writeMesh() {
    const char* out = options.out.optionValue.c_str();
    // Serves the messages only; PlyWriteTriangles gets the name as it was typed. Working it out
    // before the write keeps it from disturbing the errno that the failure message reads.
    const std::string path = ply_file_name(out);
    if (!PlyWriteTriangles(out, &mesh, PLY_FILE_BINARY_NATIVE, cubeOrigin, cubeSize,
                           report.reportLines.data(), report.reportLineCount)) {
      Fail("Cannot create the output file %s: %s", path.c_str(), std::strerror(errno));
    }
    // An empty mesh is still written and the run still counts as a success, so the warning is the
    // only sign of it.
    if (mesh.triangleCount() == 0) {
      Warn("Warning: no surface was found; the mesh in %s is empty", path.c_str());
    }
  }

 private:
  /// Forgets the memory peak so far, and returns the time.
  static double restartMeasuring() {
    Octree<Degree>::maxMemoryUsage = 0;
    return Time();
  }

  // The two rounds differ only in the member function they call and in the number they print.
  void refine(int round, void (Octree<Degree>::*finalize)(int)) {
    const double start = Time();
    (tree.*finalize)(options.refine.optionValue);
    DumpOutput("Finalized %d In: %lg\n", round, Time() - start);
    printNodes(tree.root);
    printMemory();
  }

  // Unlike a plain DumpOutput, this takes a slot of the report, so the line also ends up among the
  // comments of the output file. The memory figure is the peak since the last restartMeasuring.
  void summarize(const char* phase, double start) {
    DumpOutput2(report.nextLine(), "#%24s: %9.1f (s), %9.1f (MB)\n", phase, Time() - start,
                Octree<Degree>::maxMemoryUsage);
  }

  // Both are references, so the options and the report must outlive the Run; Execute declares them
  // before it.
  const Options& options;
  RunReport& report;
  Octree<Degree> tree;
  // Goes with cubeSize to setTree and later, together with the mesh, to PlyWriteTriangles.
  Point3D<float> cubeOrigin;
  float cubeSize = 1;
  float isoValue = 0;
  CoredVectorMeshData mesh;
};

/// Returns 1 after a run and 0 after the usage text. A run that fails ends the process.
template <int Degree>
int Execute(int argc, char** argv) {
  const Options options(argc, argv);
  // Has to precede the first report line and the node counts, which depend on it.
  echoStdout = options.verbose.isSet;
  RunReport report;
  DumpOutput2(report.nextLine(), "Running Varnholt (degree %d). Version 2\n", Degree);
  echoOptions(options, report);
  if (!options.in.isSet || !options.out.isSet) {
    ShowUsage(argc > 0 ? argv[0] : "varnholt");
    return 0;
  }
  // Checked before a Run exists, because setUpBasis already computes with the depth. Both ends of
  // the range are allowed.
  if (const int depth = options.depth.optionValue; depth < 0 || depth > VertexData::MAX_DEPTH) {
    Fail("--depth must lie between 0 and %d, but is %d", VertexData::MAX_DEPTH, depth);
  }

  const double start = Time();
  Run<Degree> run(options, report);
  // The phases share the one tree inside run and build on each other: the weights are set before
  // the system is solved, the iso-value is taken after that, and the mesh is extracted at that
  // value. Clipping is the only phase that can be left out.
  run.setUpBasis();
  run.readSamples();
  if (!options.noClipTree.isSet) run.clipTree();
  run.refineAroundNormals();
  run.setRightHandSide();
  run.refineAroundRightHandSide();
  run.solve();
  run.chooseIsoValue();
  run.extractMesh();
  // Added before writeMesh so that the line gets into the file, which means the total leaves out
  // the time for writing.
  DumpOutput2(report.nextLine(), "#              Total Time: %9.1f (s)\n", Time() - start);
  run.writeMesh();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A failed new now calls FailToAllocate instead of throwing std::bad_alloc at once.
  std::set_new_handler(FailToAllocate);
  Execute<2>(argc, argv);
  return 0;
}
