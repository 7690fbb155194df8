// Runs the real program on clouds of known surfaces, and prints time, memory and error.
// usage: varnholt_bench [CASE...]

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "support/Files.h"
#include "support/Mesh.h"
#include "support/Program.h"
#include "support/Shapes.h"

namespace {

// Pairs a sampler with the distance function of the same shape, so that the error is measured
// against the surface the points came from.
struct Surface {
  Cloud (*sample)(int count);
  double (*distance)(const Point3D<float>&);
};

constexpr Surface SPHERE = {sphereCloud, distanceToSphere};
// Wrapped in a lambda, which converts to the plain one-argument function pointer that Surface
// holds.
constexpr Surface TORUS = {[](int count) { return torusCloud(count); }, distanceToTorus};

struct Case {
  std::string name;
  Surface surface;
  int sampleCount;
  std::string options;
};

const Case CASES[] = {
    {"small", SPHERE, 20'000, "--depth 6"},
    {"torus", TORUS, 200'000, ""},
    {"torus-blocks", TORUS, 200'000, "--solverDivide 5 --isoDivide 5"},
    {"sphere-7", SPHERE, 62'500, "--binary --depth 7"},
    {"sphere-9", SPHERE, 1'000'000, "--binary --depth 9"},
    {"sphere-13", SPHERE, 2'000, "--depth 13"},
    {"torus-10", TORUS, 2'000'000, "--binary --depth 10"},
};

/// The seconds that the report gives on the lines with these labels, together.
double secondsOf(const std::string& report, const Words& labels) {
  double sum = 0;
  // Takes the first number after each label. A label that the report lacks makes at(0) throw,
  // which ends the benchmark.
  for (const std::string& label : labels) sum += numbersAfter(report, label).at(0);
  return sum;
}

void measure(const Case& c) {
  const TempFolder folder;
  // The cloud is written as binary only if the options start with --binary, so a case must name
  // that flag first.
  writeCloud(folder / "cloud", c.surface.sample(c.sampleCount), c.options.starts_with("--binary"));
  malloc_trim(0);  // a child's peak includes what it held of ours before it became the program
  // The timings are parsed from the program's output, which needs --verbose to contain them.
  const Outcome run = runProgram(folder / "cloud", folder / "mesh.ply", c.options + " --verbose");
  if (run.status != 0) throw std::runtime_error(c.name + " failed: " + run.err);

  const Mesh mesh = Mesh::read(folder / "mesh.ply");
  // The columns follow the heading that main prints. Clipping and both refinement rounds add up to
  // "shape", the iso-value and the triangles to "mesh".
  std::printf("%-12s %8d %5.1f %5.1f %5.1f %5.1f %5.1f %7.2f %7.0f %8zu %5zu %10.6f\n",
              c.name.c_str(), c.sampleCount, secondsOf(run.out, {"Tree set in:"}),
              secondsOf(run.out, {"Clipped In:", "Finalized 1 In:", "Finalized 2 In:"}),
              secondsOf(run.out, {"Weights Set In:"}), secondsOf(run.out, {"Solved In:"}),
              secondsOf(run.out, {"Got average in:", "Got Triangles in:"}), run.seconds,
              run.peakResidentMB, mesh.faces.size(), mesh.openEdges().size(),
              mesh.rms(c.surface.distance));
}

const Case& caseNamed(const std::string& name) {
  // Collects the names passed over, so that after a fruitless search the message can list every
  // case.
  std::string known;
  for (const Case& c : CASES) {
    if (c.name == name) return c;
    known += " " + c.name;
  }
  throw std::runtime_error("there is no case " + name + ", only" + known);
}

}  // namespace

int main(int argc, char** argv) try {
  std::puts(
      "case          samples splat shape   rhs solve  mesh total/s peak/MB    faces  open  rms "
      "error");
  // Without arguments the whole table runs; otherwise the named cases run in the order given,
  // repeats included.
  if (argc == 1) std::for_each(std::begin(CASES), std::end(CASES), measure);
  for (int i = 1; i < argc; ++i) measure(caseNamed(argv[i]));
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
