/*
 * Generates oriented samples on simple surfaces and measures how far points lie from them. Each
 * generator maps a sample's index to surface parameters without any random state. The distances
 * are signed, negative inside.
 */
#include "support/Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>

namespace {

using Vec = Point3D<double>;

constexpr double TURN = 2 * std::numbers::pi;

/// Term i of one of eight independent sequences in [0, 1).
double sequence(int i, int column) {
  // Columns run from 0 to 7. Term 1 of column 0 is 0.5 + 1.41421, less the whole part: 0.91421.
  constexpr std::array<double, 8> PRIMES = {2, 3, 5, 7, 11, 13, 17, 19};
  return std::fmod(0.5 + i * std::sqrt(PRIMES[column]), 1);
}

// Uses three columns from firstColumn on, which may thus be 5 at most, and stretches them to [-1,
// 1).
Vec jitter(int i, int firstColumn) {
  const auto on = [=](int axis) { return 2 * sequence(i, firstColumn + axis) - 1; };
  return {on(0), on(1), on(2)};
}

Sample sampleOf(const Vec& position, const Vec& normal) {
  const auto narrow = [](const Vec& v) {
    return Point3D<float>{static_cast<float>(v.x), static_cast<float>(v.y),
                          static_cast<float>(v.z)};
  };
  return {narrow(position), narrow(normal)};
}

// Needs z in [-1, 1], or the root is not a number. On the unit sphere the position is also the
// outward normal.
Sample onSphere(double z, double turns) {
  const double ring = std::sqrt(1 - z * z);
  const Vec p{ring * std::cos(TURN * turns), ring * std::sin(TURN * turns), z};
  return sampleOf(p, p);
}

template <class Make>
Cloud generate(int count, Make make) {
  Cloud cloud(count);
  for (int i = 0; i < count; ++i) cloud[i] = make(i);
  return cloud;
}

}  // namespace

Cloud sphereCloud(int count) {
  return generate(count, [count](int i) {
    // Equal steps in z cut bands of equal area: a count of 4 gives 0.75, 0.25, -0.25, -0.75. Each
    // sample turns by the golden ratio's fraction, about 0.618.
    return onSphere(1 - (2.0 * i + 1) / count, std::fmod(i * (std::sqrt(5.0) - 1) / 2, 1));
  });
}

Cloud unevenSphereCloud(int count) {
  return generate(count, [](int i) {
    // Density grows exponentially from z = 1 towards z = -1. A term of 0.5 already gives z of
    // about -0.77, so about half the samples lie below that.
    return onSphere(1 - 2 * std::log1p(399 * sequence(i, 0)) / std::log(400), sequence(i, 1));
  });
}

// The angles and both jitters take separate columns, using all eight. Jittered normals are not
// rescaled to unit length.
Cloud torusCloud(int count, double positionError, double normalError) {
  return generate(count, [=](int i) {
    const double u = TURN * sequence(i, 0);
    const double v = TURN * sequence(i, 1);
    const Vec ring{std::cos(u), std::sin(u), 0};
    const Vec normal = ring * std::cos(v) + Vec{0, 0, std::sin(v)};
    return sampleOf(ring + normal * TUBE_RADIUS + jitter(i, 2) * positionError,
                    normal + jitter(i, 5) * normalError);
  });
}

Cloud planeCloud(int count) {
  return generate(count, [](int i) {
    return sampleOf({sequence(i, 0), sequence(i, 1), 0}, {0, 0, 1});
  });
}

Cloud boxCloud(int count) {
  // A face's area is the volume divided by the edge across it.
  const Vec areas{1 / BOX_EDGES.x, 1 / BOX_EDGES.y, 1 / BOX_EDGES.z};  // over the volume
  return generate(count, [&](int i) {
    double along = sequence(i, 3) * 2 * (areas.x + areas.y + areas.z);
    int face = 0;
    // Faces come in pairs per axis, lower side first. With along = 2.5, both x faces take 1 each,
    // and 0.5 falls in face 2, the lower y side. The bound of 5 keeps rounding from running past
    // the last face.
    for (; face < 5 && along >= areas[face / 2]; ++face) along -= areas[face / 2];
    Vec inCube = jitter(i, 0), normal;
    inCube[face / 2] = normal[face / 2] = face % 2 == 0 ? -1 : 1;
    const auto on = [&](int axis) { return inCube[axis] * BOX_EDGES[axis] / 2; };
    return sampleOf({on(0), on(1), on(2)}, normal);
  });
}

double distanceToSphere(const Point3D<float>& p) {
  return Length(p) - 1;
}

double distanceToTorus(const Point3D<float>& p) {
  // The inner hypot less 1 is the offset from the unit circle within the plane; (1.5, 0, 0) gives
  // 0.5 - 0.35 = 0.15.
  return std::hypot(std::hypot(double{p.x}, p.y) - 1, p.z) - TUBE_RADIUS;
}

double distanceToBox(const Point3D<float>& p) {
  const auto beyond = [&](int axis) { return std::abs(p[axis]) - BOX_EDGES[axis] / 2; };
  const auto outside = [&](int axis) { return std::max(beyond(axis), 0.0); };
  // Nonzero only when all three axes are inside, where the nearest face decides: the centre gives
  // -0.195.
  const double inside = std::min(std::max({beyond(0), beyond(1), beyond(2)}), 0.0);
  return std::hypot(outside(0), outside(1), outside(2)) + inside;
}

void writeCloud(const std::filesystem::path& path, const Cloud& cloud, bool binary) {
  std::ofstream out(path, std::ios::binary);
  // Also throws at once if the file could not be opened.
  out.exceptions(std::ios::failbit | std::ios::badbit);
  out.precision(9);
  for (const Sample& sample : cloud) {
    const auto& [p, n] = sample;
    if (binary) {
      out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
    } else {
      out << p.x << ' ' << p.y << ' ' << p.z << ' ' << n.x << ' ' << n.y << ' ' << n.z << '\n';
    }
  }
}
